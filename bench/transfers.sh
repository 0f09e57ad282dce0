#!/usr/bin/env bash
# Times read-all and write-all against qxsim paced like a 9600-baud line, one
# register per tick and fast, and compares each with the line time of the
# characters exchanged (960 characters a second). Not a test; run by hand:
#   bench/transfers.sh [runs]        (default 5 runs each, the median is shown)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build_dir=${QXCOMM_BUILD_DIR:-build}
scripts/build.sh >/dev/null
cmake --build "$build_dir" --target qxbench_transfers >/dev/null
out=$(mktemp)
"$build_dir/bin/qxsim" >"$out" &
sim=$!
trap 'kill "$sim" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do
  grep -q "simulated drive on" "$out" && break
  sleep 0.1
done
device=$(sed -n 's/^qxsim: simulated drive on //p' "$out")
"$build_dir/bin/qxbench_transfers" "$device" "$runs"
