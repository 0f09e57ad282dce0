#!/usr/bin/env bash
# qxctl read-all, and the window's 從QX讀取 (through qxbench), against qxsim
# playing a drive busy with one request after
# another (it answers every request it reads, repeats too, each reply starting
# the delay after the previous one has gone out), at several delays and
# behind an echoing adapter. For each: wall time, exit code, and how many of
# the 128 registers in the file differ from the drive (the drive's values
# are those a read-all of a prompt qxsim gets: every qxsim starts with the
# same registers). Not a test; run by hand:
#   bench/slow_drive.sh [DELAYS...]      (default 0 50 120 200 500; build first)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${QXCOMM_BUILD_DIR:-build}/bin
delays=("$@")
[ ${#delays[@]} -gt 0 ] || delays=(0 50 120 200 500)
work=$(mktemp -d)
sim_pid=
failures=()
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT

start_sim() {
  rm -f "$work/sim.out"
  "$bin/qxsim" --latency "$1" > "$work/sim.out" 2>/dev/null &
  sim_pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/^qxsim: simulated drive on //p' "$work/sim.out")
    [ -n "$port" ] && return
    sleep 0.05
  done
  echo "qxsim did not start" >&2
  exit 1
}

stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

# Reads all registers into $2 from a qxsim with latency text $1, with qxctl
# or (when $3 is "window") with the window's read-all; sets seconds and code.
read_all() {
  start_sim "$1"
  local start end
  start=$(date +%s%N)
  code=0
  if [ "${3:-}" = window ]; then
    QT_QPA_PLATFORM=offscreen timeout 600 "$bin/qxbench" --com1 "$port" --read-all "$2" \
      > /dev/null 2> "$work/err.txt" || code=$?
  else
    timeout 600 "$bin/qxctl" -q --timeout 10 --port "$port" read-all "$2" > /dev/null \
      2> "$work/err.txt" || code=$?
  fi
  # What a failed run said, for the notes under the table.
  if [ "$code" -ne 0 ]; then
    failures+=("$1 ${3:-qxctl}: $(grep -v -e '^QStandardPaths' -e 'does not support' "$work/err.txt" | head -n 3 | tr '\n' ' ')")
  fi
  end=$(date +%s%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", (b - a) / 1e9 }')
  stop_sim
}

# Data lines (all but the header) that differ; 128 when there is no file.
wrong() {
  [ -s "$1" ] || { echo 128; return; }
  diff <(tail -n +2 "$work/drive.HDT") <(tail -n +2 "$1") | grep -c '^>' || true
}

read_all "delay=0" "$work/drive.HDT"
[ "$code" -eq 0 ] || { echo "the reference read-all failed ($code)" >&2; exit 1; }

echo "| drive | adapter | program | seconds | exit code | wrong registers |"
echo "|---|---|---|---|---|---|"
cases=()
for d in "${delays[@]}"; do cases+=("$d:0"); done
cases+=("0:1" "200:1")
for c in "${cases[@]}"; do
  d=${c%%:*}
  echo=${c##*:}
  for program in qxctl window; do
    rm -f "$work/out.HDT"
    read_all "delay=$d,busy=1,echo=$echo" "$work/out.HDT" "$program"
    printf '| busy, %s ms | %s | %s | %s | %s | %s |\n' "$d" \
      "$([ "$echo" = 1 ] && echo echoes || echo plain)" "$program" "$seconds" "$code" \
      "$(wrong "$work/out.HDT")"
  done
done
for f in "${failures[@]}"; do echo "- $f"; done
