#!/bin/sh
# The Debian package as `cpack -G DEB` makes it of the build: its Maintainer, the manual
# pages in English and Japanese compressed with gzip -9n, the bash completion, and the
# copyright file in the machine-readable format where Debian looks for it.
#
#   debian_package.sh BUILD_DIR        (exit 77: skipped, cpack or dpkg-deb missing)
set -eu
build="$1"
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || { echo "cpack or dpkg-deb missing: skipped"; exit 77; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "debian package: $*" >&2
  exit 1
}

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.txt" 2>&1) ||
  { cat "$tmp/cpack.txt" >&2; fail "cpack failed"; }
deb="$(ls "$tmp"/out/*.deb)"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Mogura maintainers <mogura@example.org>" ] ||
  fail "Maintainer is $(dpkg-deb -f "$deb" Maintainer)"
mkdir "$tmp/root"
dpkg-deb -x "$deb" "$tmp/root"
root="$tmp/root/usr/share"

# gzip's header: flags (byte 3) without a file name (8), and no time (bytes 4 to 7).
made_with_9n() { [ "$(od -An -tu1 -j3 -N5 "$1" | tr -s ' ')" = " 0 0 0 0 0" ]; }
for page in man/man1/mogura.1.gz man/man1/mogura-techo.1.gz man/ja/man1/mogura.1.gz man/ja/man1/mogura-techo.1.gz; do
  [ -f "$root/$page" ] || fail "no $page"
  [ ! -e "$root/${page%.gz}" ] || fail "${page%.gz} is not compressed"
  gzip -dc "$root/$page" | grep -q '^\.TH ' || fail "$page is no manual page"
  made_with_9n "$root/$page" || fail "$page keeps a name or a time"
done
gzip -dc "$root/man/ja/man1/mogura.1.gz" | grep -q '^\.SH 説明' || fail "the Japanese page of mogura is not Japanese"
[ -f "$root/bash-completion/completions/mogura" ] || fail "no bash completion"

copyright="$root/doc/mogura/copyright"
[ -f "$copyright" ] || fail "no copyright file"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" || fail "the copyright file names no licence"
echo "debian package ok"
