#!/usr/bin/env bash
# Whole-process comparison: scrivlet-cli recovering a 1.44 MB disk from its
# raw image against recovering it from ImageDisk, TeleDisk and CopyQM files
# of it (written by libdsk's dsktrans). Prints hyperfine's table and each
# archive's ratio to the raw image (2.0 or less is the goal).
#   bench/archive_vs_raw.sh [BUILD_DIR] [IMAGE]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
image=${2:-samples/damaged-disk.img}
cli="$build/scrivlet-cli"
[ -x "$cli" ] || { echo "build $cli first (cmake --build $build)" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
command -v dsktrans >/dev/null || { echo "needs dsktrans (apt-get install libdsk-utils)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for type in imd tele copyqm; do
  dsktrans -itype raw -otype "$type" -format pcw1440 "$image" "$out/disk.$type" >/dev/null 2>&1
done
hyperfine -N --warmup 5 --runs 50 --export-json "$out/result.json" \
  -n raw "$cli --quiet $image $out/raw.txt" \
  -n imd "$cli --quiet $out/disk.imd $out/imd.txt" \
  -n td0 "$cli --quiet $out/disk.tele $out/td0.txt" \
  -n cqm "$cli --quiet $out/disk.copyqm $out/cqm.txt"
awk '/"command"/ {gsub(/[",]/,"",$2); name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
     END {for (f in mean) if (f != "raw") printf "ratio %s/raw: %.2f\n", f, mean[f]/mean["raw"]}' "$out/result.json"
