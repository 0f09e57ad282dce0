#!/usr/bin/env bash
# Processor use of qxcomm with both chart windows open at their fastest
# settings (trend chart, and the single-channel chart sampling every 25 ms)
# against the paced simulated drive, under xvfb-run: the median of RUNS runs
# of SECONDS seconds each, in percent of one core.
#
#   bench/chart_cpu.sh [--no-charts] [SECONDS [RUNS]]   (defaults: 60 s, 3 runs)
#
# --no-charts measures the main window alone, polling the monitor page.
set -euo pipefail
cd "$(dirname "$0")/.."
charts=--charts
if [ "${1:-}" = --no-charts ]; then
    charts=
    shift
fi
seconds=${1:-60}
runs=${2:-3}
build_dir=${QXCOMM_BUILD_DIR:-build}
bin=$build_dir/bin
[ -f "$build_dir/build.ninja" ] || scripts/build.sh >/dev/null
cmake --build "$build_dir" --target qxsim qxbench >/dev/null

figures=()
for run in $(seq "$runs"); do
    coproc SIM { exec "$bin/qxsim"; }
    read -r banner <&"${SIM[0]}"
    device=${banner##* }
    result=$(xvfb-run -a "$bin/qxbench" --com1 "$device" --seconds "$seconds" $charts) || {
        kill "$SIM_PID"
        exit 1
    }
    kill "$SIM_PID"
    wait "$SIM_PID" 2>/dev/null || true
    figure=$(sed -n "s/^cpu=\([0-9.]*\).*/\1/p" <<<"$result")
    echo "run $run: $figure % of one core"
    figures+=("$figure")
done
median=$(printf '%s\n' "${figures[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p")
echo "median of $runs runs over $seconds s: $median % of one core"
