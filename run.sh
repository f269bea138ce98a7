#!/bin/sh
# Installs what is missing, builds the two programs (not the tests: those are test.sh's),
# prepares demo/ with sample cards and opens the desktop program on it.
set -e
cd "$(dirname "$0")"
build=build-run
scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOGURA_WITH_TESTS=OFF -DMOGURA_WITH_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target mogura $(grep -q '^MOGURA_WITH_QT:BOOL=ON' "$build/CMakeCache.txt" && echo mogura-techo)
MOGURA="$build/src/mogura" scripts/make-demo.sh demo
if [ -x "$build/src/ui/qt/mogura-techo" ]; then
  if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
    # The hint names xvfb-run: it is installed with it.
    scripts/install-deps.sh xvfb xauth
    echo "No display: run it under Xvfb with  xvfb-run -a -s '-screen 0 1024x768x24' sh -c 'cd demo && ../$build/src/ui/qt/mogura-techo'"
    exit 0
  fi
  cd demo && exec "../$build/src/ui/qt/mogura-techo"
fi
echo "The desktop program is not built; try:"
echo "  $build/src/mogura -C demo check"
echo "  $build/src/mogura -C demo classes"
