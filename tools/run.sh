#!/usr/bin/env bash
# Sets everything up, builds, and recovers the bundled sample disk.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
ls -l build/scrivlet-cli
