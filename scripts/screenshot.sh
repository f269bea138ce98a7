#!/bin/sh
# Pictures of the desktop program: builds it when needed, prepares demo/ with
# scripts/make-demo.sh, runs the program on demo/ under a virtual X display, and saves
# screenshots/start.png, class.png, search.png, card.png, version.png, and the dialogs
# entry.png, definition.png and preset.png (each closed with its OK button, which saves it as it was).
#
#   scripts/screenshot.sh [BUILD_DIR]      (default build/)
#
# SHOT_CLASS (default 1) is the class listed, SHOT_KEYWORD (default 日本) the keyword
# searched for in it. The program is driven through MOGURA_SCRIPT, which it reads for
# this script only.
set -e
cd "$(dirname "$0")/.."
build="${1:-build}"
class="${SHOT_CLASS:-1}"
keyword="${SHOT_KEYWORD:-日本}"

scripts/install-deps.sh xvfb
[ -e "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target mogura mogura-techo
exe="$(pwd)/$build/src/ui/qt/mogura-techo"

MOGURA="$(pwd)/$build/src/mogura" scripts/make-demo.sh demo
out="$(pwd)/screenshots"
mkdir -p "$out"
rm -f "$out"/start.png "$out"/class.png "$out"/search.png "$out"/card.png "$out"/version.png "$out"/entry.png "$out"/definition.png "$out"/preset.png

steps="wait 1200; shot $out/start.png
class $class; wait 600; shot $out/class.png
type 1 $keyword; class $class; wait 600; shot $out/search.png
modal $out/card.png; grid 1
modal $out/version.png; menu About1
menu K3; modal $out/entry.png; grid 1
wait 600; modal $out/definition.png; menu KS1
wait 600; hold; menu KS1; wait 600; preset 2; modal $out/preset.png; wait 1500; release
wait 600; quit"

(
  cd demo
  unset QT_QPA_PLATFORM
  MOGURA_SCRIPT="$steps" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$exe"
)
for f in start class search card version entry definition; do
  [ -s "$out/$f.png" ] || { echo "screenshot $f.png was not written" >&2; exit 1; }
done
echo "screenshots written to $out"
