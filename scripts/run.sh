#!/usr/bin/env bash
# Installs what is missing, builds the program with the libraries it loads
# and its reference data (no tests, no benchmarks) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset run
cmake --build --preset run
exec ./build/bin/Dravent "$@"
