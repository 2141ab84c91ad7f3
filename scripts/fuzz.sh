#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for
# SECONDS seconds, all at once, one process per target.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default 600 seconds, every target)
#
# Each target starts from its seed corpus fuzz/corpus/<name>/ and keeps what
# it finds in build-fuzz/corpus/<name>/; a crashing input is written to
# build-fuzz/artifacts/<name>/ and makes the script fail. The figures of each
# run (executions, coverage) are printed at the end; the full logs are in
# build-fuzz/logs/. Installs clang and libclang-rt-14-dev when missing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ROWDECK_JOBS:-$(nproc)}  # parallel jobs: all cores unless ROWDECK_JOBS says
build=${ROWDECK_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-600}
shift || true

missing=()
command -v clang++ >/dev/null || missing+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' ||
  missing+=(libclang-rt-14-dev)
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "fuzz: install ${missing[*]} as root (apt-get install ${missing[*]}) and run again" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROWDECK_FUZZ=ON -DROWDECK_BUILD_TESTS=OFF \
  -DROWDECK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target rowdeck_fuzzers

if (($#)); then
  targets=("$@")
else
  targets=()
  for corpus in "$root"/fuzz/corpus/*/; do
    name=$(basename "$corpus")
    [[ -x $build/fuzz/fuzz_$name ]] && targets+=("$name")
  done
fi

mkdir -p "$build/logs"
pids=()
for name in "${targets[@]}"; do
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  # -timeout: one input taking longer than that is a hang, reported as a crash.
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$name/" \
    "$build/corpus/$name" "$root/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    failed=1
  fi
  log=$build/logs/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
  crashes=$(find "$build/artifacts/$name" -type f | wc -l)
  printf 'fuzz_%-18s %12s runs  %8s/s  %-22s  %s seconds  %s artifact(s)\n' \
    "$name" "${runs:-?}" "${speed:-?}" "${cov:-cov: ?}" "$seconds" "$crashes"
  ((crashes == 0)) || failed=1
done
exit "$failed"
