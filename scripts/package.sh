#!/usr/bin/env bash
# Builds the Debian package from the normal build: build/qxcomm_<version>_<arch>.deb.
# Install it with: sudo apt install ./build/qxcomm_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${QXCOMM_BUILD_DIR:-build}
scripts/deps.sh
scripts/build.sh
(cd "$build_dir" && cpack -G DEB -B "$PWD" >/dev/null)
# The newest package, so a stale one from an older version is not named.
ls -t "$build_dir"/qxcomm_*.deb | head -n 1
