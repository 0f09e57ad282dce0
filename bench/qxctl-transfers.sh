#!/usr/bin/env bash
# Times qxctl read-all and write-all against qxsim paced like a 9600-baud
# line, and compares each median with the time the line itself needs for the
# characters of one pass: read-all sends 6 and receives 7 characters per
# register, write-all sends 10 and receives 1, at 960 characters a second.
#
#   bench/qxctl-transfers.sh [RUNS]        (default 5; build first with scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${QXCOMM_BUILD_DIR:-build}/bin
runs=${1:-5}
work=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$work"' EXIT

"$bin/qxsim" > "$work/sim.out" &
sim_pid=$!
for _ in $(seq 100); do
  port=$(sed -n 's/^qxsim: simulated drive on //p' "$work/sim.out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "qxsim did not start" >&2; exit 1; }

# Seconds one command takes, wall clock, including start-up and link-up.
time_one() {
  local start end
  start=$(date +%s%N)
  "$bin/qxctl" -q --port "$port" "$@" > /dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

report() {
  local name=$1 line=$2 file=$3
  shift 3
  local times=()
  for _ in $(seq "$runs"); do times+=("$(time_one "$@" "$file")"); done
  local med
  med=$(printf '%s\n' "${times[@]}" | median)
  printf '%-10s runs: %s\n' "$name" "${times[*]}"
  printf '%-10s median %.2f s, line time %.2f s, ratio %.2f\n' "$name" "$med" "$line" \
    "$(awk -v m="$med" -v l="$line" 'BEGIN { print m / l }')"
}

report read-all "$(awk 'BEGIN { print 128 * 13 / 960 }')" "$work/drive.HDT" read-all
report write-all "$(awk 'BEGIN { print 128 * 11 / 960 }')" "$work/drive.HDT" write-all
