#!/usr/bin/env bash
# Configures and builds Rowdeck in build/ (or $ROWDECK_BUILD_DIR) with every target.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ROWDECK_JOBS:-$(nproc)}  # parallel jobs: all cores unless ROWDECK_JOBS says
build=${ROWDECK_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$jobs"
