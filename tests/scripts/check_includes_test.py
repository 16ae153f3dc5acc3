#!/usr/bin/env python3
"""The exit codes of scripts/check-includes.py, on small trees of its own:
0 for a tree that keeps the stack, 1 for an include that breaks it (or a
pending line that waits for nothing), 2 when the stack cannot be checked (a
folder on no floor, an order file that is missing or malformed)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts',
                                       'check-includes.py'))

GOOD_ORDER = 'core src/core\nviews src/views\nshell src/shell src/shell/ui\n'
# Each folder's files: a model header of the core, a shell file that includes it.
GOOD_FILES = {
    'src/core/Base.h': '#pragma once\n',
    'src/shell/Uses.h': '#include "core/Base.h"\n',
    'src/shell/ui/Window.h': '#pragma once\n#include "shell/Uses.h"\n#include "views/Grid.h"\n',
    'src/views/Grid.h': '#pragma once\n#include "core/Base.h"\n#include <vector>\n#include <QString>\n',
}
# Two libraries: a document library on the core alone, and a window library
# whose line names the window floor it builds on.
LIB_ORDER = GOOD_ORDER + 'docs libs/docs on core\ndialogs libs/dialogs libs/dialogs/ui on core views\n'
LIB_FILES = {
    **GOOD_FILES,
    'libs/docs/Doc.cpp': '#include "core/Base.h"\n#include <QString>\n',
    'libs/dialogs/Model.h': '#include "core/Base.h"\n',
    'libs/dialogs/ui/Dialog.cpp': '#include "views/Grid.h"\n#include "Model.h"\n',
}


class CheckIncludesExitCodes(unittest.TestCase):
    def run_on(self, order, files):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'scripts'))
            shutil.copy(SCRIPT, os.path.join(root, 'scripts'))
            if order is not None:
                with open(os.path.join(root, 'scripts', 'include-order.txt'), 'wb') as f:
                    f.write(order if isinstance(order, bytes) else order.encode('utf-8'))
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                with open(os.path.join(root, name), 'w', encoding='utf-8') as f:
                    f.write(text)
            done = subprocess.run([sys.executable, os.path.join(root, 'scripts', 'check-includes.py')],
                                  capture_output=True, text=True)
            return done.returncode, done.stdout + done.stderr

    def test_cases(self):
        cases = [
            ('a tree that keeps the stack', GOOD_ORDER, GOOD_FILES, 0, ''),
            ('an include from a floor above', GOOD_ORDER,
             {**GOOD_FILES, 'src/core/Up.cpp': '#include "shell/Uses.h"\n'}, 1, 'above its own floor'),
            ('model code that includes a window', GOOD_ORDER,
             {**GOOD_FILES, 'src/shell/Model.cpp': '#include "shell/ui/Window.h"\n'}, 1, 'window header'),
            ('libraries that keep their floors', LIB_ORDER, LIB_FILES, 0, ''),
            ('a document library that includes the window toolkit', LIB_ORDER,
             {**LIB_FILES, 'libs/docs/Tables.cpp': '#include "views/Grid.h"\n'}, 1, 'Tables.cpp:1'),
            ('a window library\'s model folder that includes its own window', LIB_ORDER,
             {**LIB_FILES, 'libs/dialogs/Entry.cpp': '#include "ui/Dialog.h"\n', 'libs/dialogs/ui/Dialog.h': ''},
             1, 'window header "ui/Dialog.h"'),
            ('a window library whose line does not name the window floor',
             LIB_ORDER.replace('on core views', 'on core'), LIB_FILES, 1, 'does not build on'),
            ('a path with a doubled slash', LIB_ORDER,
             {**LIB_FILES, 'libs/docs/Odd.cpp': '#include "shell//Uses.h"\n'}, 1, 'Odd.cpp:1'),
            ('an include that names no file', GOOD_ORDER,
             {**GOOD_FILES, 'src/shell/Lost.cpp': '#include "core/Gone.h"\n'}, 1,
             'Lost.cpp:1: includes "core/Gone.h", which is no file of the tree and no system header'),
            ('a system header that does not exist', GOOD_ORDER,
             {**GOOD_FILES, 'src/core/Sys.cpp': '#include <no_such_header_anywhere.h>\n'}, 1, 'no system header'),
            ('a pending line that waits for nothing', GOOD_ORDER + 'pending src/shell/Uses.h core/Base.h\n',
             GOOD_FILES, 1, 'no longer breaks'),
            ('a folder on no floor', GOOD_ORDER, {**GOOD_FILES, 'src/other/X.h': ''}, 2, 'on no floor'),
            ('no order file', None, GOOD_FILES, 2, 'cannot be read'),
            ('an order file that is not UTF-8', b'core src/core \xff\n', GOOD_FILES, 2, 'cannot be read'),
            ('a floor without folders', GOOD_ORDER + 'lonely\n', GOOD_FILES, 2, 'at least one folder'),
            ('a pending line without its include', GOOD_ORDER + 'pending src/core/Base.h\n', GOOD_FILES, 2,
             '"pending" takes'),
            ('"on" without floors after it', GOOD_ORDER + 'lib libs/lib on\n', GOOD_FILES, 2, 'floors after it'),
            ('"on" a floor not yet named', 'lib libs/lib on shell\n' + GOOD_ORDER, GOOD_FILES, 2,
             'no floor above'),
            ('a folder on two floors', GOOD_ORDER + 'again src/core\n', GOOD_FILES, 2, 'two floors'),
        ]
        for what, order, files, code, says in cases:
            with self.subTest(what):
                returncode, output = self.run_on(order, files)
                self.assertEqual(returncode, code, output)
                self.assertIn(says, output)
                self.assertNotIn('Traceback', output)


if __name__ == '__main__':
    unittest.main()
