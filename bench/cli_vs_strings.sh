#!/usr/bin/env bash
# Whole-process comparison: scrivlet-cli recovering a 1.44 MB image against
# `strings -n 4` on the same image. Prints hyperfine's table and the ratio
# (scrivlet-cli mean / strings mean; 1.0 or less is the goal).
#   bench/cli_vs_strings.sh [BUILD_DIR] [IMAGE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
image=${2:-samples/damaged-disk.img}
cli="$build/scrivlet-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake --build $build)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
hyperfine --warmup 5 --runs 50 --export-json "$out/result.json" \
  -n scrivlet-cli "$cli --quiet $image $out/recovered.txt" \
  -n strings "strings -n 4 $image > $out/strings.txt"
awk '/"command"/ {name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
     END {printf "ratio scrivlet-cli/strings: %.2f\n", mean["\"scrivlet-cli\","]/mean["\"strings\","]}' "$out/result.json"
