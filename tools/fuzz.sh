#!/usr/bin/env bash
# Runs every fuzz target of a SCRIVLET_FUZZ build for SECONDS each (0: just
# once over its seed corpus), keeping what it finds in fuzz-corpus/NAME.
#   CXX=clang++ cmake -S . -B build-fuzz -DSCRIVLET_FUZZ=ON -DSCRIVLET_GUI=OFF -DSCRIVLET_BENCH=OFF
#   cmake --build build-fuzz --target scrivlet-fuzz-targets
#   tools/fuzz.sh build-fuzz 300
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-60}
status=0
for fuzzer in "$build"/fuzz/*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  seeds=$(find . -path ./build\* -prune -o -type d -name "${name}_seeds" -print | head -1)
  dict=$(find . -path ./build\* -prune -o -type f -name "${name}.dict" -print | head -1)  # the format's tokens
  corpus=fuzz-corpus/$name
  mkdir -p "$corpus"
  if [ "$seconds" = 0 ]; then
    echo "-- $name: the seed corpus"
    "$fuzzer" -runs=0 ${seeds:+"$seeds"} "$corpus" 2>&1 | tail -1 || status=1
  else
    echo "-- $name: $seconds s"
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 ${dict:+-dict="$dict"} "$corpus" ${seeds:+"$seeds"} 2>&1 |
      grep -E 'stat::number_of_executed_units|cov:|ERROR|SUMMARY' | tail -4 || status=1
  fi
done
exit $status
