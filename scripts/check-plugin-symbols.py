#!/usr/bin/env python3
"""Checks that every symbol a run-time library of the program needs is there
when the program loads it: the libraries name none of the program's own
libraries as needed and bind to the program's copy of them, so a symbol the
program does not export would only fail when the library is loaded, or when
the function is first called.

    check-plugin-symbols.py <program> <library>...

For each library, its undefined dynamic symbols (weak ones aside) must be
defined by the program's dynamic symbol table or by a library the loader
finds for the library or the program (as ldd lists them). Prints each
missing symbol with its library and exits with 1 when there is any.
"""
import re
import subprocess
import sys

LDD_PATH = re.compile(r'=>\s*(/\S+)|^\s*(/\S+)\s+\(')


def dynamic_symbols(path, undefined):
    option = '--undefined-only' if undefined else '--defined-only'
    out = subprocess.run(['nm', '-D', option, path], check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split()
        if not parts:
            continue
        kind, name = parts[-2], parts[-1]
        # A weak reference may stay unresolved.
        if undefined and kind in ('w', 'v'):
            continue
        symbols.add(name.split('@', 1)[0])
    return symbols


def needed_libraries(path):
    out = subprocess.run(['ldd', path], check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        if 'not found' in line:
            raise SystemExit(f'{path}: {line.strip()}')
        match = LDD_PATH.search(line)
        if match:
            found.append(match.group(1) or match.group(2))
    return found


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, libraries = argv[1], argv[2:]
    program_defined = dynamic_symbols(program, undefined=False)
    program_libraries = needed_libraries(program)
    known = {}
    missing = 0
    for library in libraries:
        defined = set(program_defined)
        for path in program_libraries + needed_libraries(library):
            if path not in known:
                known[path] = dynamic_symbols(path, undefined=False)
            defined |= known[path]
        for name in sorted(dynamic_symbols(library, undefined=True) - defined):
            print(f'{library}: {name} is defined neither by the program nor by a library it loads')
            missing += 1
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
