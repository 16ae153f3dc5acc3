#!/usr/bin/env python3
"""Checks that no two units of src/ and libs/ need each other.

A unit is a header with the source file of the same name beside it (X.h and
X.cpp; a header alone is a unit too). Unit A needs unit B when A.h or A.cpp
includes B.h. Two units that need each other are one unit split in two files
or a circle a smaller header, a forward declaration or a moved function
breaks.

Prints each such pair with the include lines that close it and exits with 1
when there is any; exits with 2 when the tree cannot be read (as
scripts/check-includes.py does, whose reading of includes this script
shares). With --components it also prints every circle of the unit graph
(its strongly connected components of more than one unit), largest first,
with the number of units and files each ties.
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load_include_checker():
    located = importlib.util.spec_from_file_location('check_includes', os.path.join(HERE, 'check-includes.py'))
    module = importlib.util.module_from_spec(located)
    located.loader.exec_module(module)
    return module


checker = load_include_checker()
ROOT = checker.ROOT


def unit_of(path):
    return os.path.splitext(path)[0]


def read_units():
    """The units of the tree, the files of each, and the include lines of
    each unit that name a header of another unit: {unit: {needed unit:
    [(file, line, include as written)]}}."""
    files = list(checker.source_files())
    known = set(files)
    units = {}
    for path in files:
        units.setdefault(unit_of(path), []).append(path)
    needs = {unit: {} for unit in units}
    for path in files:
        unit = unit_of(path)
        with open(os.path.join(ROOT, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                match = checker.INCLUDE.match(line)
                if not match:
                    continue
                target = checker.resolve(path, match.group(1), known)
                if target is None or not target.endswith(('.h', '.hpp')) or unit_of(target) == unit:
                    continue
                needs[unit].setdefault(unit_of(target), []).append((path, number, match.group(1)))
    return units, needs


def mutual_pairs(needs):
    pairs = []
    for a in sorted(needs):
        for b in sorted(needs[a]):
            if a < b and a in needs.get(b, {}):
                pairs.append((a, b))
    return pairs


def components(needs):
    """The strongly connected components of the unit graph (Tarjan's
    algorithm, without recursion), each a sorted list of units."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(needs):
        if root in index:
            continue
        work = [(root, iter(sorted(needs[root])))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(needs.get(child, {})))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(sorted(component))
    return found


def main(argv):
    if not os.path.isdir(os.path.join(ROOT, 'src')):
        print(f'{ROOT}: no src/ folder to check', file=sys.stderr)
        return checker.UNCHECKABLE
    units, needs = read_units()
    if '--components' in argv:
        circles = sorted((c for c in components(needs) if len(c) > 1), key=lambda c: (-len(c), c))
        for circle in circles:
            count = sum(len(units[u]) for u in circle)
            print(f'circle of {len(circle)} units ({count} files): {" ".join(circle)}')
        print(f'{len(circles)} circle(s) among {len(units)} units')
    pairs = mutual_pairs(needs)
    for a, b in pairs:
        print(f'{a} and {b} need each other:')
        for path, number, included in needs[a][b] + needs[b][a]:
            print(f'  {path}:{number}: #include "{included}"')
    if pairs:
        print(f'{len(pairs)} pair(s) of units that need each other')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
