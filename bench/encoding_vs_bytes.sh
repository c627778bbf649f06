#!/usr/bin/env bash
# Whole-process cost of reading a disk as text in a code page against the
# byte filter, on a 1.44 MB image: the encoding test disk (made here) and the
# bundled sample. Prints hyperfine's tables and the ratios (code page mean /
# bytes mean; the limit is 2.0). EXTRA_IMAGES may name more images.
#   bench/encoding_vs_bytes.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/tools/make-encoding-disk" tools/encoding_disk "$out/disk.img" "$out/disk.manifest"
cli="$build/scrivlet-cli"
[ -x "$cli" ] || cli="$build/cli/scrivlet-cli"
[ -x "$cli" ] || { echo "build scrivlet-cli first (cmake --build $build)" >&2; exit 1; }
run() {  # ENCODING IMAGE
  echo "$cli --quiet --encoding=$1 $2 $out/out.txt"
}
for image in "$out/disk.img" samples/damaged-disk.img ${EXTRA_IMAGES:-}; do
  echo "== $(basename "$image")"
  hyperfine -N --warmup 5 --runs 40 --export-json "$out/result.json" \
    -n bytes "$(run bytes "$image")" -n cp437 "$(run cp437 "$image")" -n cp1252 "$(run cp1252 "$image")"
  awk '/"command"/ {name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
       END {printf "ratio cp437/bytes: %.2f  cp1252/bytes: %.2f\n",
            mean["\"cp437\","]/mean["\"bytes\","], mean["\"cp1252\","]/mean["\"bytes\","]}' "$out/result.json"
done
