#!/usr/bin/env bash
# Installs what is missing, checks that the includes obey the stack of folders
# and that no two units include each other (README, Layout; before anything is
# built), builds every test under the sanitizers, runs them, then gives each
# fuzzer of the same tree a short smoke run; last, builds the fast tests with
# g++ as a distribution builds the program and runs them without the
# sanitizers (README, the gcc preset).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
python3 scripts/check-includes.py
python3 scripts/check-unit-pairs.py
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
./scripts/fuzz.sh smoke
cmake --preset gcc
cmake --build --preset gcc
ctest --preset gcc -j "$(nproc)"
