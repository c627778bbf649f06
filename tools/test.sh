#!/usr/bin/env bash
# Sets everything up and runs every test: a normal build, then a build under
# AddressSanitizer and UndefinedBehaviorSanitizer. Window tests run on the
# display there is, or else on a private Xvfb with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh ${SCRIVLET_DEPS_FLAGS:-}
jobs=$(nproc)

# Without a display, the whole run goes on under a private Xvfb with a
# window manager, so that the window tests meet what a desktop does.
if [ -z "${DISPLAY:-}" ]; then
  SCRIVLET_XVFB_WM=openbox exec tools/with-display.sh tools/test.sh "$@"
fi

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Engine tests run in parallel (and, under the sanitizers, with leak
  # checking); window tests one at a time on the display.
  local asan=${ASAN_OPTIONS:-}
  (cd "$dir" && ASAN_OPTIONS=${asan/detect_leaks=0/detect_leaks=1} ctest --output-on-failure -j "$jobs" -L engine)
  if [ -n "$(cd "$dir" && ctest -N -L ui | grep -E '^ +Test +#')" ]; then
    (cd "$dir" && ctest --output-on-failure -L ui)
  fi
}

echo "== build and test =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIVLET_WERROR=ON
echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer =="
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DSCRIVLET_SANITIZE=ON -DSCRIVLET_BENCH=OFF -DSCRIVLET_WERROR=ON

# The fuzz targets must keep building, and each must get through its seed
# corpus (the long runs are by hand: tools/fuzz.sh).
echo "== fuzz targets =="
CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DSCRIVLET_FUZZ=ON -DSCRIVLET_GUI=OFF \
  -DSCRIVLET_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target scrivlet-fuzz-targets
tools/fuzz.sh build-fuzz 0

# The Windows build, cross-built with MinGW-w64, and its tests under Wine
# (skipped, saying so, only where the cross compiler or Wine is missing).
missing=""
for tool in x86_64-w64-mingw32-g++-posix wine wineserver; do
  command -v "$tool" >/dev/null || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "== Windows: SKIPPED, not installed:$missing =="
else
  echo "== Windows: build, and test under Wine =="
  tools/test-windows.sh
fi
