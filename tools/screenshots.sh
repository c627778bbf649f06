#!/usr/bin/env bash
# Renders the main dialog (idle, scanning, done), the About box and the help
# window under a private Xvfb display into docs/screenshots/*.png.
# There is no window manager on that display, so the pictures show the
# windows' client areas without title bars.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DSCRIVLET_GUI=ON >/dev/null
cmake --build "$build" -j 4 --target scrivlet-screenshots
for n in $(seq 140 199); do [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
mkdir -p docs/screenshots
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
DISPLAY=$disp "$build/scrivlet-screenshots" docs/screenshots 2> >(grep -v -e Gtk-WARNING -e '^$' >&2)
rm -rf "$XDG_CONFIG_HOME"
