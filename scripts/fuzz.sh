#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs each one for SECONDS (default 60), one after another.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      targets: replypath parameterfile valuecodec
# A crash leaves its input in fuzz/crashes/<target>/ and fails the script;
# rerun one with build-fuzz/bin/fuzz_<target> <input> to see the report again.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(replypath parameterfile valuecodec)

scripts/deps.sh fuzz
build_dir=${QXCOMM_FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQXCOMM_FUZZ=ON -DQXCOMM_TESTS=OFF
fi
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Findings stop the run. Allocation stacks are left out of the reports
# because recording them halves the speed of the reply-path target.
export ASAN_OPTIONS=halt_on_error=1:malloc_context_size=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

failed=()
for target in "${targets[@]}"; do
  crashes=fuzz/crashes/$target
  # What the fuzzer learns stays in the build folder; the seeds are only read.
  corpus=$build_dir/fuzz-corpus/$target
  mkdir -p "$crashes" "$corpus"
  log=$build_dir/fuzz-$target.log
  echo "fuzz: $target for ${seconds} s"
  if "$build_dir/bin/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target clean: $runs executions"
  else
    tail -n 40 "$log" >&2
    echo "fuzz: $target FAILED; input kept in $crashes/, log in $log" >&2
    failed+=("$target")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "fuzz: crashes in: ${failed[*]}" >&2; exit 1; }
