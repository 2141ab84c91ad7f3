#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DROWDECK_SANITIZE=ON) in build-asan/ and runs it; LeakSanitizer runs with
# AddressSanitizer where the platform has it. Any report fails the run.
#
#   scripts/sanitize.sh [extra cmake arguments]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ROWDECK_JOBS:-$(nproc)}  # parallel jobs: all cores unless ROWDECK_JOBS says
build=${ROWDECK_ASAN_BUILD_DIR:-$root/build-asan}
start=$(date +%s)

# Assertions stay on: this is the build where every assert() runs.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROWDECK_SANITIZE=ON \
  -DROWDECK_ASSERTIONS=ON -DROWDECK_BUILD_BENCH=OFF "$@" >/dev/null
# Keep building past a broken target so one run shows every report; a build
# failure still fails the run.
built=0
cmake --build "$build" --parallel "$jobs" -- -k 0 || built=$?

# Leaks inside the system libraries the window tests load (fontconfig, the
# graphics stack, the ODBC driver manager's cached driver list, MariaDB's ODBC
# driver, the dynamic loader's error text of a connecting thread still running
# when the process ends) are not ours and live until the process ends;
# everything else counts.
suppressions=$build/lsan.supp
cat >"$suppressions" <<'SUPP'
leak:libfontconfig.so
leak:libdbus-1.so
leak:libglib-2.0.so
leak:libmaodbc.so
leak:_dlerror_run
SUPP

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$suppressions:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
tested=0
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300 || tested=$?
seconds=$(($(date +%s) - start))
if ((built != 0 || tested != 0)); then
  echo "sanitize: FAILED after $seconds seconds (build $built, tests $tested)" >&2
  exit 1
fi
echo "sanitize: clean in $seconds seconds"
