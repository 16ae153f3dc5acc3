#!/usr/bin/env bash
# Runs each libFuzzer target of the sanitizer tree of the tests (build-test),
# building only what is missing of them.
#   fuzz.sh smoke        a few seconds each (part of the test command)
#   fuzz.sh long [secs]  a longer run each, default 600 seconds
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-smoke}
secs=${2:-600}
[ "$mode" = smoke ] && secs=5
[ -f build-test/CMakeCache.txt ] || cmake --preset test >/dev/null
cmake --build --preset test --target dravent_fuzzers
shopt -s nullglob
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus=build-test/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  # Whole documents to append to run to a megabyte.
  len=4096
  [ "$name" = docx_document_fuzzer ] && len=1048576
  echo "== $name: ${secs}s"
  # Freed memory waits in a quarantine of 64 MB before it is reused (ASan's
  # default of 256 MB cost the fuzzers that make a variant for every input a
  # quarter of their time in fresh pages).
  ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 "build-test/bin/$name" -max_total_time="$secs" -max_len="$len" \
    -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
