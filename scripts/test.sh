#!/usr/bin/env bash
# Sets up the machine, builds Rowdeck and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ROWDECK_JOBS:-$(nproc)}  # parallel jobs: all cores unless ROWDECK_JOBS says
build=${ROWDECK_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300
