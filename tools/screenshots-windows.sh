#!/usr/bin/env bash
# Renders the Windows build's desktop program under Wine, in a Wine desktop
# of its own on a private Xvfb display (Wine draws the title bars, as
# Windows does), into docs/screenshots/windows-*.png: the main window after
# a scan of the sample, then with the system's window menu open. Builds the
# Windows programs first (tools/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ -z "${DISPLAY:-}" ]; then exec tools/with-display.sh "$0" "$@"; fi
tools/build-windows.sh
export LC_ALL=C.UTF-8 WINEPREFIX=$root/build-windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p60 2>/dev/null || true
wineboot --init >/dev/null 2>&1
# The text goes to C:\Recovered, a folder of Wine's drive C:.
work=$WINEPREFIX/drive_c/Recovered
mkdir -p "$work"
trap 'wineserver --kill 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p docs/screenshots
wine reg delete 'HKCU\Software\Halvorn' /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Halvorn\Scrivlet\Options' /v LastOutput /t REG_SZ \
  /d 'C:\Recovered\sample.txt' /f >/dev/null

size=460x340
wine explorer "/desktop=Scrivlet,$size" build-windows/scrivlet.exe --drive-a=samples\\damaged-disk.img \
  --mapfile=samples\\damaged-disk.map &
# Waits for a window named $1 to show, up to 30 s.
shown() {
  for _ in $(seq 120); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.25
  done
  echo "screenshots-windows.sh: no window '$1'" >&2
  exit 1
}
shown '^Scrivlet - Wine desktop$'
sleep 3
desktop=$(xdotool search --onlyvisible --name '^Scrivlet - Wine desktop$' | head -n 1)
# Start, then the proposed output file; the scan of the sample is short.
# A click on the main window (its Drive A: line) makes it the active window.
xdotool mousemove --window "$desktop" 230 255 click 1
xdotool mousemove --window "$desktop" 459 339  # no tooltip in the picture
sleep 1
xdotool key Return
sleep 3
xdotool key Return
for _ in $(seq 120); do [ -s "$work/sample.txt" ] && break; sleep 0.25; done
sleep 2
import -window "$desktop" docs/screenshots/windows-done.png
xdotool key alt+space
sleep 1.5
import -window "$desktop" docs/screenshots/windows-menu.png
xdotool key Escape
echo "wrote docs/screenshots/windows-done.png and windows-menu.png"
wine reg delete 'HKCU\Software\Halvorn' /f >/dev/null 2>&1 || true
