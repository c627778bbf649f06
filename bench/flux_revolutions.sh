#!/usr/bin/env bash
# What many revolutions cost: scrivlet-cli keeping damaged sectors on a
# damaged flux image of 20 cylinders (28 sectors damaged in every way
# make-flux-image knows) recorded with 3 revolutions a track, and on the
# same image with its revolutions copied out to 255 (SCP's most). Prints
# hyperfine's table and the ratio (255 / 3); the cost should follow the
# damage, not the revolutions.
#   bench/flux_revolutions.sh [BUILD_DIR] [IMAGE]
# IMAGE is a raw 1.44 MB image (default: the sample disk).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/flux_bench_setup.sh
"$make" --revolutions=3 --cylinders=0-19 --flipped=10 --weak=10 --bad=5 --missing=3 "$image" "$out/3.scp"
# Each track's revolutions again and again, each with its own copy of the
# flux (an SCP image may not share flux between revolutions).
python3 - "$out/3.scp" "$out/255.scp" 255 <<'PY'
import struct, sys
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(src, 'rb').read()
head = bytearray(data[:16])
revolutions = head[5]
table = struct.unpack_from('<168I', data, 16)
head[5] = n
with open(dst, 'wb') as out:
    out.write(head + bytes(168 * 4))
    offsets = [0] * 168
    at = 16 + 168 * 4
    for t, off in enumerate(table):
        if off == 0:
            continue
        entries = [struct.unpack_from('<III', data, off + 4 + 12 * r) for r in range(revolutions)]
        track = bytearray(data[off:off + 4])
        flux = bytearray()
        for r in range(n):
            index, count, where = entries[r % revolutions]
            track += struct.pack('<III', index, count, 4 + 12 * n + len(flux))
            flux += data[off + where:off + where + 2 * count]
        offsets[t] = at
        out.write(track + flux)
        at += len(track) + len(flux)
    out.seek(16)
    out.write(struct.pack('<168I', *offsets))
PY
ls -l "$out/3.scp" "$out/255.scp"
hyperfine --warmup 1 --runs 5 --export-json "$out/result.json" \
  -n 3 "$cli --quiet --damaged-sectors=keep --overwrite $out/3.scp $out/3.txt" \
  -n 255 "$cli --quiet --damaged-sectors=keep --overwrite $out/255.scp $out/255.txt"
cmp -s "$out/3.txt" "$out/255.txt" && echo "same text from both" || echo "the texts differ"
awk '/"command"/ {name=$2} /"mean"/ {gsub(/[",]/,"",$2); mean[name]=$2}
     END {printf "ratio 255/3 revolutions: %.1f\n", mean["\"255\","]/mean["\"3\","]}' "$out/result.json"
