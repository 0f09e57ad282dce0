#!/usr/bin/env bash
# Resident memory of the program over a long run with everything open that
# keeps data: the trend chart, the single-channel chart sampling at its
# fastest (25 ms) and the traffic window, against the simulated drive inside
# the program (as qxcomm --simulate), under xvfb-run. Prints VmRSS at the
# start, after each minute and at the end, and the growth from minute 1 to
# the end; the exit status is 1 when that growth reaches LIMIT_MB (16), a
# program whose memory does not level off.
#
#   bench/memory.sh [MINUTES]   (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-4}
limit_mb=${LIMIT_MB:-16}
build_dir=${QXCOMM_BUILD_DIR:-build}
bin=$build_dir/bin
[ -f "$build_dir/build.ninja" ] || scripts/build.sh >/dev/null
cmake --build "$build_dir" --target qxbench >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "running $minutes min with both charts and the traffic window open"
xvfb-run -a "$bin/qxbench" --simulate --charts --traffic --memory \
    --seconds "$((minutes * 60))" 2>/dev/null | tee "$log" | grep --line-buffered '^minute' || true
figures=$(sed -n 's/^rss_kb //p' "$log")
if [ -z "$figures" ]; then
    echo "memory.sh: the program gave no figures" >&2
    exit 1
fi
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
field() { tr ' ' '\n' <<<"$figures" | sed -n "s/^$1=//p"; }
start=$(field start)
minute1=$(field minute1)
end=$(field end)
growth=$((end - minute1))
echo "VmRSS start: $(mb "$start") MB, minute 1: $(mb "$minute1") MB, end ($minutes min): $(mb "$end") MB"
echo "growth from minute 1 to the end: $(mb "$growth") MB (limit $limit_mb MB)"
[ "$growth" -lt $((limit_mb * 1024)) ]
