#!/usr/bin/env bash
# Installs what is missing, builds, and opens the tool on a simulated drive.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
build_dir=${QXCOMM_BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: 找不到顯示器（DISPLAY 未設定），無法開啟視窗。" >&2
  echo "run.sh: no display found (DISPLAY is not set). On a machine without a screen use: xvfb-run ./run.sh" >&2
  exit 2
fi
exec "$build_dir/bin/qxcomm" --simulate "$@"
