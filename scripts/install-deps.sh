#!/bin/sh
# Installs the Debian 12 packages the build, the tests and the desktop program need,
# skipping those already present. Runs apt as root, or through sudo.
set -e
packages="g++ cmake make pkg-config googletest libgtest-dev libbenchmark-dev nlohmann-json3-dev qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic desktop-file-utils xvfb x11-utils squashfs-tools dosfstools fusefat faketime $*"
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
