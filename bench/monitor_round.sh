#!/usr/bin/env bash
# The monitor round on the paced simulated drive, with and without the
# traffic window and a recording running: the median round period, the
# program's processor use and the round's own line time (its characters at
# 960 a second), each the median of RUNS runs of SECONDS seconds, under
# xvfb-run.
#
#   bench/monitor_round.sh [SECONDS [RUNS]]      (defaults: 30 s, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
runs=${2:-3}
build_dir=${QXCOMM_BUILD_DIR:-build}
bin=$build_dir/bin
[ -f "$build_dir/build.ninja" ] || scripts/build.sh >/dev/null
cmake --build "$build_dir" --target qxsim qxbench >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

field() { sed -n "s/.*\\b$1=\\([0-9.]*\\).*/\\1/p" <<<"$2"; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

# One run of qxbench against a fresh simulated drive; prints qxbench's line.
run_once() {
    coproc SIM { exec "$bin/qxsim"; }
    read -r banner <&"${SIM[0]}"
    local device=${banner##* } result status=0
    result=$(xvfb-run -a "$bin/qxbench" --com1 "$device" --seconds "$seconds" "$@") || status=$?
    kill "$SIM_PID"
    wait "$SIM_PID" 2>/dev/null || true
    [ "$status" -eq 0 ] || exit 1
    echo "$result"
}

declare -A round cpu line
for setup in plain watched; do
    rounds=() cpus=() lines=()
    for run in $(seq "$runs"); do
        if [ "$setup" = plain ]; then
            result=$(run_once)
        else
            result=$(run_once --traffic --record "$scratch/run$run.csv")
        fi
        echo "$setup run $run: $result"
        rounds+=("$(field round_ms "$result")")
        cpus+=("$(field cpu "$result")")
        lines+=("$(field line_ms "$result")")
    done
    round[$setup]=$(median "${rounds[@]}")
    cpu[$setup]=$(median "${cpus[@]}")
    line[$setup]=$(median "${lines[@]}")
done

echo
echo "medians of $runs runs over $seconds s (load: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-28s %10s %10s %10s %8s\n' setup "round ms" "line ms" "ratio" "cpu %"
for setup in plain watched; do
    ratio=$(awk -v r="${round[$setup]}" -v l="${line[$setup]}" 'BEGIN { printf "%.2f", r / l }')
    label=$([ "$setup" = plain ] && echo "monitor page" || echo "+ traffic window + recording")
    printf '%-28s %10s %10s %10s %8s\n' "$label" "${round[$setup]}" "${line[$setup]}" "$ratio" "${cpu[$setup]}"
done
awk -v a="${round[plain]}" -v b="${round[watched]}" \
    'BEGIN { printf "round with traffic window and recording: %+.2f %% of the plain round\n", 100 * (b - a) / a }'
