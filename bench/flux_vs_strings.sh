#!/usr/bin/env bash
# Whole-process comparison for flux images: scrivlet-cli decoding and
# scanning a 3-revolution SCP image of a 1.44 MB disk (about 90 MB for the
# sample disk) against `strings -n 4` reading the same file. Prints
# hyperfine's table and the ratio (scrivlet-cli mean / strings mean; 1.0 or
# less is the goal).
#   bench/flux_vs_strings.sh [BUILD_DIR] [IMAGE]
# IMAGE is a raw 1.44 MB image (default: the sample disk); the SCP image is
# made from it with make-flux-image.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/flux_bench_setup.sh
"$make" --revolutions=3 "$image" "$out/disk.scp"
ls -l "$out/disk.scp"
hyperfine --warmup 3 --runs 20 --export-json "$out/result.json" \
  -n scrivlet-cli "$cli --quiet --format=scp $out/disk.scp $out/recovered.txt" \
  -n strings "strings -n 4 $out/disk.scp > $out/strings.txt"
awk '/"command"/ {name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
     END {printf "ratio scrivlet-cli/strings: %.2f\n", mean["\"scrivlet-cli\","]/mean["\"strings\","]}' "$out/result.json"
