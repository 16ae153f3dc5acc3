#!/usr/bin/env python3
"""Checks that the includes of src/ and libs/ obey the stack of folders
written in scripts/include-order.txt: a file includes only files of its own
floor and of the floors below it, and model code never includes a window. A
floor that names the floors it builds on ("on" and their names, as each
library under libs/ does) includes only files of those floors and its own.

Prints one line per include that breaks the stack (the file, its line, the
include and the two floors) and exits with 1 when there is any; exits with 2
when a source folder stands on no floor or the order file cannot be read or
is malformed. An include listed as pending in the order file waits for the
change its line names; a pending line whose include no longer breaks the stack
is a fault.

The window folders (src/views, src/app and every ui/ folder) are included by
window folders alone: a model folder or a library's non-window folder never
includes one, and a library's window folder includes src/views only when its
line names the floor "views". An include that names no file of the tree and
no header of the system (the compiler's search folders and Qt's module
folders) is a fault too, so that a misspelt path cannot slip past the check.
"""
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
ORDER_FILE = os.path.join(ROOT, 'scripts', 'include-order.txt')
TOPS = ('src', 'libs')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')


# The exit code of a stack that cannot be checked: a source folder on no
# floor, an order file that cannot be read or is malformed.
UNCHECKABLE = 2


def malformed(reason):
    print(reason, file=sys.stderr)
    sys.exit(UNCHECKABLE)


def read_order():
    floors = {}   # folder -> (index, floor name)
    bases = {}    # floor name -> the floors it names after "on"
    pending = {}  # (file, include as written) -> line of the order file
    try:
        with open(ORDER_FILE, encoding='utf-8') as f:
            lines = f.readlines()
    except (OSError, UnicodeDecodeError) as error:
        malformed(f'{ORDER_FILE}: cannot be read ({error})')
    for number, line in enumerate(lines, 1):
        words = line.split('#', 1)[0].split()
        if not words:
            continue
        if len(words) < 2:
            malformed(f'{ORDER_FILE}:{number}: a floor needs a name and at least one folder')
        if words[0] == 'pending':
            if len(words) != 3:
                malformed(f'{ORDER_FILE}:{number}: "pending" takes a file and an include')
            pending[(words[1], words[2])] = number
            continue
        name, folders = words[0], words[1:]
        if 'on' in folders:
            at = folders.index('on')
            folders, below = folders[:at], folders[at + 1:]
            known_floors = {n for _, n in floors.values()}
            if not folders or not below:
                malformed(f'{ORDER_FILE}:{number}: a floor needs its folders before "on" and floors after it')
            for base in below:
                if base not in known_floors:
                    malformed(f'{ORDER_FILE}:{number}: "{base}" is no floor above this line')
            bases[name] = set(below)
        index = len({i for i, _ in floors.values()})
        for folder in folders:
            if folder in floors:
                malformed(f'{ORDER_FILE}:{number}: {folder} stands on two floors')
            floors[folder] = (index, name)
    return floors, bases, pending


def is_window_folder(folder):
    return folder in ('src/views', 'src/app') or 'ui' in folder.split('/')


def system_folders():
    """The folders the compiler searches for <...> headers, and the module
    folders of Qt under any of them (a Qt class is included by its bare name,
    <QString>, from its module's folder). Exits with 2 when the compiler
    gives no search folders."""
    compiler = os.environ.get('CXX') or 'c++'
    try:
        done = subprocess.run([compiler, '-xc++', '-E', '-v', os.devnull], capture_output=True, text=True,
                              timeout=60)
        lines = done.stderr.splitlines()
    except (OSError, subprocess.SubprocessError) as error:
        malformed(f'the system headers cannot be listed: {compiler} did not run ({error})')
    folders, inside = [], False
    for line in lines:
        if line.startswith('#include <...> search starts here'):
            inside = True
        elif line.startswith('End of search list'):
            inside = False
        elif inside and line.strip():
            folders.append(os.path.normpath(line.strip()))
    if not folders:
        malformed(f'the system headers cannot be listed: {compiler} names no search folder')
    for base in list(folders):
        for qt in glob.glob(os.path.join(base, 'qt6')) + glob.glob(os.path.join(base, '*', 'qt6')):
            folders.extend(sorted(d for d in glob.glob(os.path.join(qt, 'Qt*')) if os.path.isdir(d)))
    return folders


def in_system(included, folders):
    return any(os.path.isfile(os.path.join(folder, included)) for folder in folders)


def source_files():
    for top in TOPS:
        for directory, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), ROOT).replace(os.sep, '/')


def resolve(source, included, known):
    """The file an include names: beside the including file or in one of the
    folders above it (the libraries add their own folders to the path), else
    under src/ or libs/. None for a header of another package."""
    directory = os.path.dirname(source)
    while directory:
        candidate = os.path.normpath(os.path.join(directory, included)).replace(os.sep, '/')
        if candidate in known:
            return candidate
        directory = os.path.dirname(directory)
    for top in TOPS:
        candidate = os.path.normpath(f'{top}/{included}').replace(os.sep, '/')
        if candidate in known:
            return candidate
    return None


def main():
    floors, bases, pending = read_order()
    waiting = set()
    files = list(source_files())
    known = set(files)
    faults = []
    unplaced = sorted({os.path.dirname(f) for f in files} - floors.keys())
    for folder in unplaced:
        faults.append(f'{folder}/: folder on no floor of scripts/include-order.txt')
    if unplaced:
        print('\n'.join(faults))
        return UNCHECKABLE
    system = None
    for source in files:
        folder = os.path.dirname(source)
        level, name = floors[folder]
        with open(os.path.join(ROOT, source), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(source, match.group(1), known)
                if target is None:
                    if system is None:
                        system = system_folders()
                    if not in_system(match.group(1), system):
                        faults.append(f'{source}:{number}: includes "{match.group(1)}", which is no file of the '
                                      f'tree and no system header')
                    continue
                target_folder = os.path.dirname(target)
                target_level, target_name = floors[target_folder]
                unlisted = name in bases and target_name != name and target_name not in bases[name]
                window_from_model = not is_window_folder(folder) and is_window_folder(target_folder)
                breaks = target_level > level or unlisted or window_from_model
                if breaks and (source, match.group(1)) in pending:
                    waiting.add((source, match.group(1)))
                    continue
                if target_level > level:
                    faults.append(f'{source}:{number}: includes "{match.group(1)}" of floor {target_name}, '
                                  f'above its own floor {name}')
                elif unlisted:
                    faults.append(f'{source}:{number}: includes "{match.group(1)}" of floor {target_name}, '
                                  f'which its floor {name} does not build on')
                elif window_from_model:
                    faults.append(f'{source}:{number}: model code includes the window header "{match.group(1)}"')
    for (source, included), number in sorted(pending.items(), key=lambda p: p[1]):
        if (source, included) not in waiting:
            faults.append(f'{ORDER_FILE}:{number}: {source} no longer breaks the stack with "{included}": '
                          f'remove the line')
    if faults:
        print('\n'.join(faults))
        print(f'{len(faults)} fault(s) against the stack of scripts/include-order.txt (README, Layout)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
