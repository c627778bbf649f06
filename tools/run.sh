#!/usr/bin/env bash
# Sets everything up, builds, and recovers the bundled sample disk: in the
# desktop program when there is a display, else with scrivlet-cli.
#   tools/run.sh [--cli]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

image=samples/damaged-disk.img
mapfile=samples/damaged-disk.map
mkdir -p out
if [ "${1:-}" != "--cli" ] && [ -n "${DISPLAY:-}" ] && [ -x build/scrivlet ]; then
  echo "Starting Scrivlet with drive A: holding $image."
  echo "Choose an output file, press Start, and read the summary when the scan ends."
  exec build/scrivlet --drive-a "$image" --mapfile "$mapfile"
fi
[ -n "${DISPLAY:-}" ] || echo "No display here: recovering the sample disk with scrivlet-cli instead."
build/scrivlet-cli --mapfile="$mapfile" "$image" out/recovered-sample.txt
