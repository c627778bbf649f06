#!/usr/bin/env bash
# Runs COMMAND with DISPLAY set to a private Xvfb server, started for it and
# stopped after it; exits with COMMAND's status. The server picks a free
# display number itself and tells it once it accepts connections, so nothing
# waits longer than the server needs. SCRIVLET_XVFB_DISPLAY=:N asks for
# display :N instead.
#   tools/with-display.sh COMMAND [ARG...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-display.sh COMMAND [ARG...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "with-display.sh: Xvfb is missing (apt-get install xvfb)" >&2; exit 2; }

ready=$(mktemp -u)
mkfifo "$ready"
xvfb=""
cleanup() {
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
set +e
"$@"
status=$?
set -e
exit $status
