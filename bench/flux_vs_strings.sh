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
build=${1:-build}
image=${2:-samples/damaged-disk.img}
cli="$build/scrivlet-cli"
make="$build/tools/flux/make-flux-image"
for tool in "$cli" "$make"; do
  [ -x "$tool" ] || { echo "build $tool first (cmake --build $build)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$make" --revolutions=3 "$image" "$out/disk.scp"
ls -l "$out/disk.scp"
hyperfine --warmup 3 --runs 20 --export-json "$out/result.json" \
  -n scrivlet-cli "$cli --quiet --format=scp $out/disk.scp $out/recovered.txt" \
  -n strings "strings -n 4 $out/disk.scp > $out/strings.txt"
awk '/"command"/ {name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
     END {printf "ratio scrivlet-cli/strings: %.2f\n", mean["\"scrivlet-cli\","]/mean["\"strings\","]}' "$out/result.json"
