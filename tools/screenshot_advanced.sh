#!/usr/bin/env bash
# Renders the Advanced Options dialog of the built desktop program and saves
# a picture of it: starts the program on a private profile, opens Advanced
# Options from the main window with the keyboard, captures the dialog's
# window and closes the program again. Without a DISPLAY it starts a private
# Xvfb; with no window manager there, the picture has no title bar.
#   tools/screenshot_advanced.sh [BUILD_DIR] [OUTPUT_PNG]
# Needs the build's scrivlet program, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshots/advanced.png}
[ -x "$build/scrivlet" ] || { echo "screenshot_advanced.sh: no $build/scrivlet; build with -DSCRIVLET_GUI=ON" >&2; exit 1; }

# Without a display, the whole script runs again under a private Xvfb.
if [ -z "${DISPLAY:-}" ]; then
  exec tools/with-display.sh tools/screenshot_advanced.sh "$@"
fi

pid=""
profile=$(mktemp -d)
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$profile"' EXIT

XDG_CONFIG_HOME=$profile "$build/scrivlet" --drive-a samples/damaged-disk.img 2> >(grep -v -e Gtk- -e '^$' >&2) &
pid=$!

find_window() {
  local name=$1 id=""
  for _ in $(seq 100); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$name\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "screenshot_advanced.sh: no window \"$name\"" >&2
  return 1
}

main=$(find_window 'Scrivlet \(.*\)')  # the main window, whatever version its title names
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+a
dialog=$(find_window 'Advanced Options')
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$dialog" "$out"
xdotool key --clearmodifiers Escape
echo "$out"
