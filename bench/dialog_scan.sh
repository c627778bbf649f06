#!/usr/bin/env bash
# Times full scans of the sample disk through the real main dialog under a
# private Xvfb display, with the show-advanced box unchecked and checked.
#   bench/dialog_scan.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${2:-5}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSCRIVLET_GUI=ON >/dev/null
cmake --build "$build" -j 4 --target scrivlet-dialog-bench >/dev/null
for n in $(seq 140 199); do [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
DISPLAY=$disp "$build/bench/scrivlet-dialog-bench" "$runs" 2> >(grep -v -e Gtk-WARNING -e '^$' >&2)
rm -rf "$XDG_CONFIG_HOME"
