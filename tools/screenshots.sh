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
mkdir -p docs/screenshots
export XDG_CONFIG_HOME
XDG_CONFIG_HOME=$(mktemp -d)
tools/with-display.sh "$build/scrivlet-screenshots" docs/screenshots 2> >(grep -v -e Gtk-WARNING -e '^$' >&2)
rm -rf "$XDG_CONFIG_HOME"
