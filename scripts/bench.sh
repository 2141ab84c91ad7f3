#!/usr/bin/env bash
# Builds and runs the benchmark: CPageGrid's moves against the raw keyset query
# and OFFSET paging, peak memory walking a whole table, and the export against
# the DBMS's own dump (5,000,000 rows on SQLite and the test servers); then the
# moves on real PostgreSQL and MariaDB servers started on loopback for the run,
# against their own client libraries (5,000,000 rows). --quick: the 100,000-row
# table only, the export and the server moves on 200,000 rows. The SQLite tables
# are built once into $ROWDECK_BENCH_CACHE (default build/bench-cache) and
# reused, the servers' tables for each run; the report goes to stdout and to
# build-bench/bench-results.md.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ROWDECK_JOBS:-$(nproc)}  # parallel jobs: all cores unless ROWDECK_JOBS says
build=${ROWDECK_BENCH_BUILD_DIR:-$root/build-bench}
cache=${ROWDECK_BENCH_CACHE:-$root/build/bench-cache}

args=()
for arg in "$@"; do
  case $arg in
    --quick) args+=(--quick) ;;
    *) echo "usage: scripts/bench.sh [--quick]" >&2; exit 2 ;;
  esac
done

# An optimised build of only what the benchmark needs: no tests (only their
# database servers), of the window layer only the list that rowdeck_view_bench
# presses keys on, and the program whose export rowdeck_dump_bench sets against
# the DBMS's own dump.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DROWDECK_BUILD_GUI=ON -DROWDECK_BUILD_TESTS=OFF -DROWDECK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "$jobs" --target rowdeck_bench rowdeck_view_bench \
  rowdeck_dump_bench rowdeck rowdeck_server_bench

mkdir -p "$cache"
echo "bench: tables in $cache ($(df -h --output=avail "$cache" | tail -n 1 | tr -d ' ') free)" >&2
"$build/bench/rowdeck_bench" --cache "$cache" --out "$build/bench-results.md" "${args[@]}"
"$build/bench/rowdeck_server_bench" "${args[@]}" | tee -a "$build/bench-results.md"
echo "bench: report written to $build/bench-results.md" >&2
