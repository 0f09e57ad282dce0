#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need,
# but only when one of them is missing, so a prepared machine starts at once.
#   scripts/deps.sh            what ./run.sh and ./test.sh need
#   scripts/deps.sh fuzz       also clang and its fuzzer runtime
#   scripts/deps.sh package    also lintian, to check a built package by hand
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-charts-dev
  # Qt6Charts' CMake package requires Qt6OpenGL, which qt6-charts-dev only
  # recommends; without it the configure step fails on a bare machine.
  libqt6opengl6-dev
  qt6-tools-dev qt6-l10n-tools
  qt6-translations-l10n
  libgl-dev
  fonts-arphic-uming fonts-arphic-ukai
  xvfb xauth
  # the package build and its test: dpkg-shlibdeps, file, desktop-file-validate
  dpkg-dev file desktop-file-utils
)
for extra in "$@"; do
  case "$extra" in
    fuzz) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
    package) packages+=(lintian) ;;
    *) echo "deps.sh: unknown extra '$extra' (known: fuzz, package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "deps.sh: these packages are missing and cannot be installed without root (no sudo): ${missing[*]}" >&2
    echo "deps.sh: as root run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
if ! "${sudo_cmd[@]}" apt-get update -q; then
  echo "deps.sh: 'apt-get update' failed; cannot install: ${missing[*]}" >&2
  exit 1
fi
if ! DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  echo "deps.sh: 'apt-get install' failed for: ${missing[*]}" >&2
  echo "deps.sh: check the network and the package sources, then run: apt-get install ${missing[*]}" >&2
  exit 1
fi
