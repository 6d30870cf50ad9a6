#!/bin/bash
# Runs every fuzz target of a fuzz build for SECONDS each, PARALLEL at once:
# the seeds of tests/fuzz/corpus/NAME first (every crash found once stays
# there as a regression case), new inputs into BUILD/corpus/NAME, crashes
# into BUILD/artifacts. Prints each target's executions a second; fails when
# any target failed.
#   tests/fuzz/run-all.sh BUILD SECONDS [PARALLEL]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=$2
parallel=${3:-1}
seeds="$(cd "$(dirname "$0")" && pwd)/corpus"

targets=$(cd "$build/tests" && ls fuzz_* 2>/dev/null | sort || true)
if [ -z "$targets" ]; then
  echo "no fuzz targets built in $build"
  exit 1
fi
mkdir -p "$build/artifacts" "$build/fuzz-logs"

run() {
  local t=$1 name=${1#fuzz_}
  # Absolute paths: a target may change its current directory.
  local corpus="$build/corpus/$t" seed="$seeds/$name" log="$build/fuzz-logs/$t.log"
  mkdir -p "$corpus" "$seed"
  if "$build/tests/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
       -artifact_prefix="$build/artifacts/$t-" "$corpus" "$seed" > "$log" 2>&1; then
    status=ok
  else
    status=FAILED
  fi
  echo "$t: $status, $(sed -n 's/^stat::average_exec_per_sec: *//p' "$log") executions/s," \
       "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log") runs ($log)"
  [ "$status" = ok ]
}
export -f run
export build seconds seeds
printf '%s\n' $targets | xargs -P "$parallel" -I{} bash -c 'run {}'
