#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch
# root and runs the programs from there, as an installed copy would run.
# usage: test_package.sh BUILD_DIR
set -euo pipefail
build_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build_dir" && cpack -G DEB -B "$scratch/pkg" >/dev/null) || fail "cpack could not build the package"
deb=$(ls "$scratch"/pkg/qxcomm_*.deb) || fail "no qxcomm_*.deb was built"
root=$scratch/root
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6serialport6 libqt6charts6 libqt6widgets6 fonts-arphic-uming fonts-arphic-ukai; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

for file in usr/bin/qxcomm usr/bin/qxsim usr/share/qxcomm/qxcomm-help.html \
            usr/share/qxcomm/qxcomm-help_en.html \
            usr/share/icons/hicolor/scalable/apps/qxcomm.svg \
            usr/share/icons/hicolor/256x256/apps/qxcomm.png usr/share/doc/qxcomm/copyright; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done

# The unpacked program must run without the build tree's libraries and find
# its help page in the shared data folder, not beside a build.
help=$(env -u LD_LIBRARY_PATH "$root/usr/bin/qxcomm" --help) || fail "qxcomm --help failed"
[[ $help == *"--simulate"* ]] || fail "qxcomm --help does not list --simulate"
[[ $help == *"Help page (F1): $root/usr/share/qxcomm/qxcomm-help.html"* ]] ||
  fail "the unpacked qxcomm does not find its installed help page: $help"
[[ $help == *"English help page: $root/usr/share/qxcomm/qxcomm-help_en.html"* ]] ||
  fail "the unpacked qxcomm does not find its installed English help page: $help"
simhelp=$(env -u LD_LIBRARY_PATH "$root/usr/bin/qxsim" --help) || fail "qxsim --help failed"
[[ $simhelp == *"--unpaced"* ]] || fail "qxsim --help does not list --unpaced"

# One version everywhere: the package, qxctl --version and the manual pages.
version=$(dpkg-deb -f "$deb" Version)
ctl=$(env -u LD_LIBRARY_PATH "$root/usr/bin/qxctl" --version) || fail "qxctl --version failed"
[[ $ctl == "qxctl $version" ]] || fail "qxctl --version says '$ctl', the package is $version"
for page in qxcomm qxctl qxsim; do
  title=$(zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1)
  [[ $title == *"\"qxcomm $version\""* ]] || fail "$page(1) is not of version $version: $title"
done
zcat "$root/usr/share/doc/qxcomm/changelog.gz" | grep -q qxctl ||
  fail "the package changelog does not mention qxctl"
# The homepage is the project's own: a page the package installs.
homepage=$(dpkg-deb -f "$deb" Homepage)
[[ $homepage == file://* ]] && [ -s "$root${homepage#file://}" ] ||
  fail "the homepage is not a page of the package: $homepage"
# Fast transfers and the trace are described wherever the program is.
for help in qxcomm-help.html qxcomm-help_en.html; do
  grep -q -- '--trace' "$root/usr/share/qxcomm/$help" || fail "$help does not describe --trace"
done
grep -q '快速傳輸' "$root/usr/share/qxcomm/qxcomm-help.html" || fail "the help page lacks 快速傳輸"
grep -q 'Fast transfers' "$root/usr/share/qxcomm/qxcomm-help_en.html" ||
  fail "the English help page lacks Fast transfers"
man=$(zcat "$root/usr/share/man/man1/qxcomm.1.gz")
[[ $man == *'快速傳輸'* && $man == *'\-\-trace'* ]] || fail "qxcomm(1) lacks 快速傳輸 or --trace"

desktop=$root/usr/share/applications/qxcomm.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Name\[zh_TW\]=QX通訊軟體' "$desktop" || fail "desktop entry lacks the Chinese name"
grep -qx 'Exec=qxcomm' "$desktop" || fail "desktop entry does not start qxcomm"
echo "package ok: $(basename "$deb")"
