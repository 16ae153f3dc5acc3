#!/usr/bin/env bash
# Installs what is missing, builds every test under the sanitizers, runs them,
# then gives each fuzzer of the same tree a short smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$(nproc)"
./scripts/fuzz.sh smoke
