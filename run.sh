#!/bin/sh
# Installs what is missing, builds, prepares demo/ and opens the desktop program on it.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
scripts/make-demo.sh demo
if [ -x build/src/ui/qt/mogura-techo ]; then
  if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    echo "No display: run it under Xvfb with  xvfb-run -a -s '-screen 0 1024x768x24' sh -c 'cd demo && ../build/src/ui/qt/mogura-techo'"
    exit 0
  fi
  cd demo && exec ../build/src/ui/qt/mogura-techo
fi
echo "The desktop program is not built; try:"
echo "  build/src/mogura -C demo check"
echo "  build/src/mogura -C demo classes"
