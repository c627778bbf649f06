#!/usr/bin/env bash
# Cross-builds Scrivlet for 64-bit Windows with MinGW-w64 into build-windows/:
# scrivlet.exe (the desktop program, with its resources in res/ beside it)
# and scrivlet-cli.exe, linked statically: the folder is the whole program.
#   tools/build-windows.sh [--tests] [--no-gui]
# --tests also builds the test programs (run them with tools/test-windows.sh);
# --no-gui leaves out the desktop program and so the wxWidgets build.
#
# The libraries built for Windows (GoogleTest from Debian's googletest
# package; expat and wxWidgets from Debian's source packages) are kept in
# $SCRIVLET_WINDOWS_CACHE (default ~/.cache/scrivlet-windows), one folder per
# version and set of options, and built only when their folder is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

tests=OFF
gui=ON
for arg in "$@"; do
  case $arg in
    --tests) tests=ON ;;
    --no-gui) gui=OFF ;;
    *) echo "usage: tools/build-windows.sh [--tests] [--no-gui]" >&2; exit 2 ;;
  esac
done

tools/install-deps.sh ${SCRIVLET_DEPS_FLAGS:-}
jobs=$(nproc)
triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache=${SCRIVLET_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/scrivlet-windows}
compiler=$($triple-g++-posix -dumpfullversion)
mkdir -p "$cache"

# Prints how long the step since `started` took.
took() { echo "   ($(( $(date +%s) - started )) s)"; }

# Builds a library into its cache folder unless it is there: cached NAME
# KEY FUNCTION. FUNCTION installs into $prefix; the folder appears only when
# it succeeded, so an interrupted build starts again.
cached() {
  local name=$1 key=$2 build=$3
  prefix=$cache/$name-$key
  if [ -f "$prefix/.complete" ]; then
    echo "== $name for Windows: cached in $prefix =="
    return
  fi
  echo "== $name for Windows: building into $prefix =="
  started=$(date +%s)
  rm -rf "$prefix" "$prefix.work"
  mkdir -p "$prefix.work"
  (cd "$prefix.work" && "$build")
  rm -rf "$prefix.work"
  touch "$prefix/.complete"
  took
}

# Debian's source package NAME at the version the archive offers for this
# release, unpacked into the current folder, found through a private list of
# deb-src entries for the archives apt already uses (nothing in /etc/apt is
# changed). The folder it unpacked into is printed.
debian_source() {
  local package=$1
  local apt_dir=$PWD/apt
  mkdir -p "$apt_dir/lists/partial"
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' | sort -u |
    while read -r uri release component; do echo "deb-src $uri $release $component"; done >"$apt_dir/sources.list"
  local options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
                 -o Debug::NoLocking=1 -o "APT::Sandbox::User=$(id -un)")
  apt-get "${options[@]}" update >/dev/null
  # The newest version first; a security update missing from a mirror falls
  # back to the release's own.
  apt-get "${options[@]}" source "$package" >/dev/null 2>&1 ||
    apt-get "${options[@]}" source "$package/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null
  find . -maxdepth 1 -type d -name "$package-*" | head -n 1
}

build_googletest() {
  cmake -S /usr/src/googletest -B build -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build build -j "$jobs" >/dev/null
  cmake --install build >/dev/null
}

build_expat() {
  local source
  source=$(debian_source expat)
  # Without DTD support: the dialog templates need none.
  cmake -S "$source/expat" -B build -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_DTD=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF >/dev/null
  cmake --build build -j "$jobs" >/dev/null
  cmake --install build >/dev/null
}

# The parts of wxWidgets the program uses (base, core, adv, html, xml, xrc);
# the image libraries and zlib, which Debian's source leaves out, are off.
wx_options=(--with-msw --disable-shared --with-expat=sys --without-libpng --without-libjpeg --without-libtiff
            --without-zlib --without-liblzma --without-regex --disable-svg --disable-webview --disable-mediactrl
            --without-opengl --disable-stc --disable-richtext --disable-aui --disable-propgrid --disable-ribbon
            --disable-webrequest --disable-sockets --disable-tests)

build_wxwidgets() {
  local source
  source=$(debian_source "wxwidgets$wx_series")
  cp -a "$expat"/. "$prefix"
  mkdir build
  (cd build && "../$source/configure" --host=$triple --prefix="$prefix" CC=$triple-gcc-posix CXX=$triple-g++-posix \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" "${wx_options[@]}" >configure.log 2>&1 ||
    { tail -n 30 configure.log >&2; exit 1; })
  make -C build -j "$jobs" >/dev/null 2>build/make.log || { tail -n 30 build/make.log >&2; exit 1; }
  make -C build install >/dev/null
}

version_of() { dpkg-query -W -f '${Version}' "$1" | tr ':~+' '___'; }
options_hash() { echo "$*" | md5sum | cut -c1-8; }

cached googletest "$(version_of googletest)-gcc$compiler" build_googletest
googletest=$prefix
prefixes=$googletest
if [ "$gui" = ON ]; then
  # The wxWidgets series of the Linux build (libwxgtk3.2-dev).
  wx_series=3.2
  cached expat "$(version_of libexpat1)-gcc$compiler" build_expat
  expat=$prefix
  cached wxwidgets "$(version_of "libwxgtk$wx_series-dev")-gcc$compiler-$(options_hash "$expat" "${wx_options[@]}")" \
    build_wxwidgets
  wxwidgets=$prefix
  prefixes="$prefixes;$wxwidgets"
  wx_config=(-DwxWidgets_CONFIG_EXECUTABLE="$wxwidgets/bin/wx-config")
fi

echo "== Scrivlet for Windows =="
started=$(date +%s)
# Optimised as the Linux build is (-O2), without its debugging information.
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSCRIVLET_WINDOWS_PREFIXES="$prefixes" -DSCRIVLET_GUI=$gui -DSCRIVLET_BENCH=OFF -DSCRIVLET_WERROR=ON \
  ${wx_config[@]+"${wx_config[@]}"} >/dev/null
targets=(--target scrivlet-cli)
[ "$gui" = ON ] && targets+=(--target scrivlet)
[ "$tests" = ON ] && targets=()
cmake --build build-windows -j "$jobs" "${targets[@]}"
took
for program in build-windows/scrivlet.exe build-windows/scrivlet-cli.exe; do
  [ -f "$program" ] && echo "$program: $(stat -c %s "$program") bytes"
done
