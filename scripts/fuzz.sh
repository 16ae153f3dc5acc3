#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each of them.
#   fuzz.sh smoke        a few seconds each (part of the test command)
#   fuzz.sh long [secs]  a longer run each, default 600 seconds
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
secs=${2:-600}
[ "$mode" = smoke ] && secs=5
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
shopt -s nullglob
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  # Whole documents to append to run to a megabyte.
  len=4096
  [ "$name" = docx_document_fuzzer ] && len=1048576
  echo "== $name: ${secs}s"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/bin/$name" -max_total_time="$secs" -max_len="$len" \
    -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
