#!/usr/bin/env bash
# Whole-process cost of reading a disk as text in a code page, and with the
# code page of each stretch found (auto), against the byte filter, on a
# 1.44 MB image: the encoding test disk (made here), the bundled sample and a
# disk of random bytes (the costliest for auto: every other byte is high).
# Prints hyperfine's tables and the ratios (mean / bytes mean; the limit is
# 2.0). EXTRA_IMAGES may name more images.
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
head -c 1474560 /dev/urandom >"$out/random.img"
for image in "$out/disk.img" samples/damaged-disk.img "$out/random.img" ${EXTRA_IMAGES:-}; do
  echo "== $(basename "$image")"
  hyperfine -N --warmup 5 --runs 40 --export-json "$out/result.json" \
    -n bytes "$(run bytes "$image")" -n cp437 "$(run cp437 "$image")" -n cp1252 "$(run cp1252 "$image")" \
    -n auto "$(run auto "$image")"
  awk '/"command"/ {name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
       END {b=mean["\"bytes\","]; printf "ratio cp437/bytes: %.2f  cp1252/bytes: %.2f  auto/bytes: %.2f\n",
            mean["\"cp437\","]/b, mean["\"cp1252\","]/b, mean["\"auto\","]/b}' "$out/result.json"
done
