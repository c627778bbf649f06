#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Scrivlet need.
# Asks apt only when something is missing (or always with --force, as CI does).
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libwxgtk3.2-dev
  xvfb xauth xdotool x11-utils openbox imagemagick fonts-dejavu-core fonts-liberation
  hyperfine binutils antiword
  gddrescue
  clang libclang-rt-14-dev
  libdsk-utils
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest dpkg-dev
  wine wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ "${1:-}" != "--force" ] && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
