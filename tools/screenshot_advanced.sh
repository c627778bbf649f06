#!/usr/bin/env bash
# Renders the Advanced Options dialog of a freshly built desktop program and
# saves a picture of it: starts the program on a private profile, opens
# Advanced Options from the main window with the keyboard, captures the
# dialog's window and closes the program again.
#   tools/screenshot_advanced.sh [BUILD_DIR] [OUTPUT_PNG]
# Needs a display (DISPLAY; Xvfb will do), xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-docs/screenshots/advanced.png}
[ -n "${DISPLAY:-}" ] || { echo "screenshot_advanced.sh: no DISPLAY" >&2; exit 1; }

profile=$(mktemp -d)
XDG_CONFIG_HOME=$profile "$build/scrivlet" --drive-a samples/damaged-disk.img &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -rf "$profile"' EXIT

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

main=$(find_window 'Scrivlet \(BETA \.91b\)')
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+a
dialog=$(find_window 'Advanced Options')
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$dialog" "$out"
xdotool key --clearmodifiers Escape
echo "$out"
