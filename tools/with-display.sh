#!/usr/bin/env bash
# Runs COMMAND with DISPLAY set to a private Xvfb server, started for it and
# stopped after it; exits with COMMAND's status. The server picks a free
# display number itself and tells it once it accepts connections, so nothing
# waits longer than the server needs. SCRIVLET_XVFB_DISPLAY=:N asks for
# display :N instead. SCRIVLET_XVFB_WM=openbox runs that window manager on
# the server first, as on a desktop (close boxes, stacking, focus), and
# waits until it manages windows.
#   tools/with-display.sh COMMAND [ARG...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-display.sh COMMAND [ARG...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "with-display.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }

ready=$(mktemp -u)
mkfifo "$ready"
xvfb=""
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -f "$ready"
}
trap cleanup EXIT

# -displayfd: the server writes its display number to that descriptor when
# it is ready to take connections.
Xvfb ${SCRIVLET_XVFB_DISPLAY:-} -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t 60 number <"$ready" || true
[ -n "$number" ] || { echo "with-display.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$number"

case "${SCRIVLET_XVFB_WM:-}" in
  "") ;;
  openbox)
    command -v openbox >/dev/null || { echo "with-display.sh: openbox is missing (apt-get install openbox)" >&2; exit 2; }
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # A window manager announces itself on the root window once it runs
    # (within 30 s, however loaded the machine).
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
      { echo "with-display.sh: openbox did not start" >&2; exit 2; }
    ;;
  *) echo "with-display.sh: unknown window manager $SCRIVLET_XVFB_WM" >&2; exit 2 ;;
esac
set +e
"$@"
status=$?
set -e
exit $status
