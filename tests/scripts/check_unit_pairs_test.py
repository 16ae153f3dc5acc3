#!/usr/bin/env python3
"""scripts/check-unit-pairs.py on small trees of its own: the pairs of units
it names, with the include lines that close them, its exit codes and the
circles it prints."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))

# A needs B through its header, B needs C through its source file; C stands
# alone; D is a header without a source file.
CHAIN = {
    'src/core/A.h': '#pragma once\n#include "core/B.h"\n',
    'src/core/A.cpp': '#include "A.h"\n',
    'src/core/B.h': '#pragma once\n',
    'src/core/B.cpp': '#include "B.h"\n#include "core/C.h"\n#include <vector>\n',
    'src/core/C.h': '#pragma once\n#include "D.h"\n',
    'src/core/C.cpp': '#include "C.h"\n',
    'src/core/D.h': '#pragma once\n',
}


class CheckUnitPairs(unittest.TestCase):
    def run_on(self, files, *args):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'scripts'))
            for script in ('check-unit-pairs.py', 'check-includes.py'):
                shutil.copy(os.path.join(SCRIPTS, script), os.path.join(root, 'scripts'))
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), 'w', encoding='utf-8') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, os.path.join(root, 'scripts', 'check-unit-pairs.py'), *args],
                                  capture_output=True, text=True)
            self.assertNotIn('Traceback', done.stderr)
            return done.returncode, done.stdout + done.stderr

    def test_a_chain_without_pairs_passes(self):
        self.assertEqual(self.run_on(CHAIN), (0, ''))

    def test_each_pair_is_named_with_the_includes_that_close_it(self):
        # C's source file reaches back to A (A -> B -> C -> A: a circle, no pair),
        # and D's header to C (C <-> D: a pair, though D has no source file).
        code, output = self.run_on({**CHAIN, 'src/core/C.cpp': '#include "C.h"\n#include "core/A.h"\n',
                                    'src/core/D.h': '#pragma once\n\n#include "C.h"\n'})
        self.assertEqual(code, 1, output)
        self.assertEqual(output, 'src/core/C and src/core/D need each other:\n'
                                 '  src/core/C.h:2: #include "D.h"\n'
                                 '  src/core/D.h:3: #include "C.h"\n'
                                 '1 pair(s) of units that need each other\n')

    def test_a_pair_across_folders_through_source_files(self):
        code, output = self.run_on({**CHAIN, 'src/shell/E.h': '#pragma once\n',
                                    'src/shell/E.cpp': '#include "E.h"\n#include "core/A.h"\n',
                                    'src/core/A.cpp': '#include "A.h"\n#include "shell/E.h"\n'})
        self.assertEqual(code, 1, output)
        self.assertIn('src/core/A and src/shell/E need each other:\n'
                      '  src/core/A.cpp:2: #include "shell/E.h"\n'
                      '  src/shell/E.cpp:2: #include "core/A.h"\n', output)

    def test_components_name_every_circle_with_its_size(self):
        code, output = self.run_on({**CHAIN, 'src/core/C.cpp': '#include "C.h"\n#include "core/A.h"\n',
                                    'libs/x/F.h': '#include "G.h"\n', 'libs/x/G.h': '#include "F.h"\n'},
                                   '--components')
        self.assertEqual(code, 1, output)
        self.assertIn('circle of 3 units (6 files): src/core/A src/core/B src/core/C\n'
                      'circle of 2 units (2 files): libs/x/F libs/x/G\n'
                      '2 circle(s) among 6 units\n', output)
        self.assertIn('libs/x/F and libs/x/G need each other', output)

    def test_a_tree_without_sources_cannot_be_checked(self):
        code, output = self.run_on({'other/A.h': ''})
        self.assertEqual(code, 2, output)


if __name__ == '__main__':
    unittest.main()
