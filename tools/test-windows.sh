#!/usr/bin/env bash
# Builds Scrivlet for Windows with its tests (tools/build-windows.sh) and
# runs them under Wine: the engine tests, then scrivlet-cli.exe end to end,
# its results compared with those of the Linux build in build/ (made first
# when missing), then the desktop program scrivlet.exe driven with xdotool
# (unless --no-gui). Wine keeps its files in build-windows/wine. Needs a
# display for Wine's desktop process, with a window manager for the desktop
# program (tools/test.sh runs everything under one, with openbox).
#   tools/test-windows.sh [--no-gui]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
gui=yes
for arg in "$@"; do [ "$arg" = --no-gui ] && gui=no; done
tools/build-windows.sh --tests "$@"
[ -x build/scrivlet-cli ] || { cmake -S . -B build >/dev/null && cmake --build build -j "$(nproc)" --target scrivlet-cli; }

# The programs are whole: they load no DLL but the system's own (none of
# MinGW's runtime, none of wxWidgets').
programs=(build-windows/scrivlet-cli.exe)
[ "$gui" = yes ] && programs+=(build-windows/scrivlet.exe)
for program in "${programs[@]}"; do
  foreign=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
    while read -r dll; do name=${dll,,}; [ -e "/usr/x86_64-w64-mingw32/lib/lib${name%.*}.a" ] || echo "$dll"; done)
  [ -z "$foreign" ] || { echo "FAILED: $program needs DLLs of its own: $foreign" >&2; exit 1; }
done

# Wine reads the names of files and the arguments in the locale's encoding.
export LC_ALL=C.UTF-8
export WINEPREFIX=$root/build-windows/wine WINEDEBUG=-all
# No Mono and no Gecko: nothing here needs them, and Wine would ask for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
started=$(date +%s)
# One server for every program below, however short-lived (unless one runs
# already), then the prefix made or brought up to date.
wineserver -p60 2>/dev/null || true
wineboot --init >/dev/null 2>&1
echo "== Wine ready ($(( $(date +%s) - started )) s) =="

echo "== engine tests for Windows, under Wine =="
# A test program that Wine itself fails to start is tried once more.
(cd build-windows && ctest --output-on-failure -j "$(nproc)" -L engine --repeat until-pass:2)

echo "== scrivlet-cli.exe under Wine =="
work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver --kill 2>/dev/null || true' EXIT
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
cli() { wine build-windows/scrivlet-cli.exe "$@"; }
md5() { md5sum <"$1" | cut -d' ' -f1; }

# The sample: the same text as on Linux, and the same summary (with the
# console's CR LF line ends).
sample_md5=3499519136ba4b98cd5c914317b03585
cli --mapfile=samples\\damaged-disk.map samples\\damaged-disk.img "$(winepath -w "$work/out.txt")" >"$work/summary.txt" ||
  fail "the sample exits with $?"
[ "$(md5 "$work/out.txt")" = "$sample_md5" ] || fail "the sample's text differs from the Linux build's"
build/scrivlet-cli --mapfile=samples/damaged-disk.map samples/damaged-disk.img "$work/linux.txt" >"$work/linux-summary.txt"
tr -d '\r' <"$work/summary.txt" | cmp -s - "$work/linux-summary.txt" || fail "the summary differs from the Linux build's"

# Names beyond any 8-bit code page, in the source, the mapfile and the output.
cp samples/damaged-disk.img "$work/dísk π.img"
cp samples/damaged-disk.map "$work/kärtè €.map"
(cd "$work" && wine "$root/build-windows/scrivlet-cli.exe" "--mapfile=kärtè €.map" "dísk π.img" "ütf 😀.txt" >/dev/null) ||
  fail "non-ASCII names: exit status $?"
[ -f "$work/ütf 😀.txt" ] && [ "$(md5 "$work/ütf 😀.txt")" = "$sample_md5" ] || fail "non-ASCII names: wrong output"

# Errors name the file as given, in UTF-8, with the Linux exit statuses.
status=0
(cd "$work" && wine "$root/build-windows/scrivlet-cli.exe" "nö π.img" out2.txt 2>"$work/error.txt") || status=$?
[ "$status" = 2 ] || fail "a missing source exits with $status, not 2"
grep -q "cannot open 'nö π.img'" "$work/error.txt" || fail "a missing source is not named: $(cat "$work/error.txt")"

# An OUTPUT already there is replaced whole by the new text (here a longer
# text of another kind, so --overwrite), and nothing is left beside it.
mkdir "$work/again"
head -c 2000000 /dev/zero | tr '\0' 'x' >"$work/again/out.txt"
cli --overwrite --mapfile=samples\\damaged-disk.map samples\\damaged-disk.img "$(winepath -w "$work/again/out.txt")" \
  >/dev/null || fail "replacing an OUTPUT exits with $?"
[ "$(md5 "$work/again/out.txt")" = "$sample_md5" ] || fail "a replaced OUTPUT does not hold just the new text"
[ "$(ls -A "$work/again")" = out.txt ] || fail "replacing an OUTPUT left files beside it: $(ls -A "$work/again")"

# OUTPUT "-": the text on standard output, byte for byte.
cli --mapfile=samples\\damaged-disk.map samples\\damaged-disk.img - 2>/dev/null >"$work/stdout.txt" ||
  fail "OUTPUT - exits with $?"
[ "$(md5 "$work/stdout.txt")" = "$sample_md5" ] || fail "OUTPUT - gives other bytes"

# A reader that closes the text early (`| head`): a quiet end, with the
# status the Linux build gives (that of SIGPIPE). Far more text than a pipe
# holds, so that the reader leaves before the end.
(yes 'Dear diary, the floppy survived again and again.' || true) | head -c 1474560 >"$work/wordy.img"
echo 0 >"$work/status"
(cli --quiet "$(winepath -w "$work/wordy.img")" - 2>"$work/error.txt" || echo $? >"$work/status") | head -c 10 >/dev/null
status=$(cat "$work/status")
[ "$status" = 141 ] || fail "a reader that closes the text early: exit status $status, not 141"
[ ! -s "$work/error.txt" ] || fail "a reader that closes the text early: $(cat "$work/error.txt")"

# Other kinds of image read as on Linux: the ImageDisk sample, and a flux
# image in a folder with a non-ASCII name.
same_as_linux() {
  local name=$1; shift
  build/scrivlet-cli "$@" "$work/$name-linux.txt" >/dev/null 2>&1 || true
  local windows=()
  for arg in "$@"; do
    case $arg in
      /*) windows+=("$(winepath -w "$arg")") ;;
      --*=/*) windows+=("${arg%%=*}=$(winepath -w "${arg#*=}")") ;;
      *) windows+=("$arg") ;;
    esac
  done
  cli "${windows[@]}" "$(winepath -w "$work/$name-windows.txt")" >/dev/null 2>&1 || true
  cmp -s "$work/$name-linux.txt" "$work/$name-windows.txt" || fail "$name: the text differs from the Linux build's"
}
same_as_linux imd --damaged-sectors=keep "$root/samples/damaged-text.imd"
if [ -x build/tools/flux/make-flux-image ]; then
  mkdir "$work/flüx"
  build/tools/flux/make-flux-image --cylinders=0-3 --jitter=130 samples/damaged-disk.img "$work/flüx/worn.scp" >/dev/null
  same_as_linux scp --damaged-sectors=keep "$work/flüx/worn.scp"
fi

# --profile reads the registry.
key='HKCU\Software\Halvorn\Scrivlet\Options'
wine reg delete 'HKCU\Software\Halvorn' /f >/dev/null 2>&1 || true
status=0
cli --profile samples\\damaged-disk.img "$(winepath -w "$work/p.txt")" >/dev/null 2>"$work/error.txt" || status=$?
[ "$status" = 4 ] || fail "--profile without saved settings exits with $status, not 4"
grep -q 'HKEY_CURRENT_USER\\Software\\Halvorn\\Scrivlet' "$work/error.txt" ||
  fail "--profile without saved settings does not name the key: $(cat "$work/error.txt")"
wine reg add "$key" /v MaxWordSize /t REG_DWORD /d 5 /f >/dev/null
wine reg add "$key" /v IgnoreChars /t REG_SZ /d "e" /f >/dev/null
cli --profile samples\\damaged-disk.img "$(winepath -w "$work/p.txt")" >/dev/null || fail "--profile exits with $?"
build/scrivlet-cli --max-word-length=5 --ignore=e samples/damaged-disk.img "$work/p-linux.txt" >/dev/null
cmp -s "$work/p.txt" "$work/p-linux.txt" || fail "--profile does not use the registry's values"
wine reg delete 'HKCU\Software\Halvorn' /f >/dev/null 2>&1 || true

[ "$failures" = 0 ] || { echo "$failures scrivlet-cli.exe check(s) failed" >&2; exit 1; }
echo "scrivlet-cli.exe: all checks passed"
[ "$gui" = yes ] || exit 0

echo "== scrivlet.exe under Wine =="
# The first visible window whose title matches REGEX, waited for up to 30 s.
window() {
  local found=""
  for _ in $(seq 120); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$found" ] && break
    sleep 0.25
  done
  echo "$found"
}
# Presses Escape in WINDOW until process PID ends (a window can show before
# it takes keys); sets status to its exit status, or to "running" (and
# stops it) when it is still there after three presses 10 s apart.
escape() {
  status=running
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$1" key Escape 2>/dev/null || true
    for _ in $(seq 40); do
      kill -0 "$2" 2>/dev/null || { status=0; wait "$2" || status=$?; return; }
      sleep 0.25
    done
  done
  kill "$2" 2>/dev/null || true
}
# The registry value NAME under the Options key as `wine reg query` lists
# it, "TYPE DATA" (its console prints text in an 8-bit code page: numbers).
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; print substr($0, 2) }'; }
# The text of the REG_SZ value NAME, from the key exported in UTF-16.
text() {
  wine reg export "$key" "$(winepath -w "$work/options.reg")" /y >/dev/null 2>&1 || return 0
  iconv -f UTF-16LE -t UTF-8 "$work/options.reg" | tr -d '\r' | sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p" |
    sed 's/\\\(.\)/\1/g'
}

# Drive A: is the sample, from a folder with a non-ASCII name.
mkdir "$work/dísk ü"
cp samples/damaged-disk.img samples/damaged-disk.map "$work/dísk ü/"
desktop() {
  (cd "$work" && exec wine "$root/build-windows/scrivlet.exe" "--drive-a=dísk ü\\damaged-disk.img" \
    "--mapfile=dísk ü\\damaged-disk.map") &
  pid=$!
}

# It opens, Escape ends it, and its settings are then in the registry with
# their types, as the program keeps them.
wine reg delete 'HKCU\Software\Halvorn' /f >/dev/null 2>&1 || true
desktop
main=$(window '^Scrivlet')
if [ -z "$main" ]; then
  fail "the desktop program shows no window"
else
  escape "$main" "$pid"
  [ "$status" = 0 ] || fail "Escape: the desktop program ends with $status, not 0"
  for expected in "Alphabet REG_DWORD 0x1" "Numeric REG_DWORD 0x1" "Punctuation REG_DWORD 0x1" \
                  "MaxWordSize REG_DWORD 0x14" "MaxDirtyness REG_DWORD 0x3" "WriteSec REG_DWORD 0x0" \
                  "IgnoreChars REG_SZ" "MoreValid REG_SZ"; do
    name=${expected%% *}
    got=$(value "$name")
    [ "$expected" = "${expected%% REG_SZ}" ] || got=${got%% *}  # the text is checked below
    [ "$got" = "${expected#* }" ] ||
      fail "after Escape, $name in the registry is '$(value "$name")', not '${expected#* }'"
  done
  [ "$(text MoreValid)" = "‘’“”•–—" ] || fail "after Escape, MoreValid is '$(text MoreValid)', not '‘’“”•–—'"
fi

# A scan: Enter presses Start, the system's Save As dialog proposes the last
# output file (a name with non-ASCII letters, from the registry), Enter
# takes it, the text is the sample's, and the name is kept as it was. The
# keys type no letters: xdotool types those beyond ASCII unreliably.
output=$(winepath -w "$work/dísk ü/récupéré.txt")
wine reg add "$key" /v LastOutput /t REG_SZ /d "$output" /f >/dev/null
desktop
main=$(window '^Scrivlet')
[ -n "$main" ] && xdotool windowactivate --sync "$main" key Return
chooser=$(window '^Save As$')
if [ -z "$chooser" ]; then
  fail "Start opens no Save As dialog"
else
  # Enter until the dialog takes it (it can show before it takes keys).
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$chooser" key Return 2>/dev/null || true
    for _ in $(seq 40); do
      [ -f "$work/dísk ü/récupéré.txt" ] && break 2
      sleep 0.25
    done
  done
  for _ in $(seq 120); do
    [ "$(md5 "$work/dísk ü/récupéré.txt" 2>/dev/null)" = "$sample_md5" ] && break
    sleep 0.25
  done
  [ "$(md5 "$work/dísk ü/récupéré.txt" 2>/dev/null)" = "$sample_md5" ] ||
    fail "the desktop program's scan does not give the sample's text"
  sleep 1  # the scan's end reaches the window
fi
escape "$main" "$pid"
[ "$status" = 0 ] || fail "after a scan, Escape ends the desktop program with $status, not 0"
[ "$(text LastOutput)" = "$output" ] || fail "the output file is not kept as it was: LastOutput is '$(text LastOutput)'"
wine reg delete 'HKCU\Software\Halvorn' /f >/dev/null 2>&1 || true

[ "$failures" = 0 ] || { echo "$failures scrivlet.exe check(s) failed" >&2; exit 1; }
echo "scrivlet.exe: all checks passed"
