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
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
tools/with-display.sh "$build/bench/scrivlet-dialog-bench" "$runs" 2> >(grep -v -e Gtk-WARNING -e '^$' >&2)
rm -rf "$XDG_CONFIG_HOME"
