#!/usr/bin/env bash
# Installs what is missing, checks that the includes obey the stack of folders
# and that no two units include each other (README, Layout; before anything is
# built), builds every test under the sanitizers, runs them, then gives each
# fuzzer of the same tree a short smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
python3 scripts/check-includes.py
python3 scripts/check-unit-pairs.py
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
./scripts/fuzz.sh smoke
