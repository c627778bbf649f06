# Sourced by the flux benches: reads [BUILD_DIR] [IMAGE] from the bench's
# arguments and sets `cli`, `make` (make-flux-image) and `image`, checks that
# they and hyperfine are there, and sets `out` to a temporary folder removed
# on exit.
build=${1:-build}
image=${2:-samples/damaged-disk.img}
cli="$build/scrivlet-cli"
make="$build/tools/flux/make-flux-image"
for tool in "$cli" "$make"; do
  [ -x "$tool" ] || { echo "build $tool first (cmake --build $build)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
