#!/bin/sh
# Pictures of the desktop program: builds it when needed, prepares demo/ with
# scripts/make-demo.sh, runs the program on demo/ under a virtual X display, and saves
# screenshots/start.png, class.png, search.png, card.png, version.png, help.png, the
# dialogs entry.png, definition.png and preset.png (each closed with its OK button, which
# saves it as it was), the first box of the database check (check.png), and the box
# Import asks first (confirm.png) with its file dialog (open.png, cancelled), the print
# preview of the entry dialog (print.png), and the window's first start in an empty
# folder (first-start.png). search.png is copied to doc/main-window.png, the picture of
# the README.
#
#   scripts/screenshot.sh [BUILD_DIR]      (default build/)
#
# SHOT_CLASS (default 1) is the class listed, SHOT_KEYWORD (default 日本) the keyword
# searched for in it. The program is driven through MOGURA_SCRIPT by
# mogura-techo-demo, a build of the desktop program made with the tests for this script
# only (tests/qt/demo/).
set -e
cd "$(dirname "$0")/.."
build="${1:-build}"
class="${SHOT_CLASS:-1}"
keyword="${SHOT_KEYWORD:-日本}"

scripts/install-deps.sh xvfb
[ -e "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 6 --target mogura mogura-techo-demo
exe="$(pwd)/$build/tests/qt/mogura-techo-demo"

MOGURA="$(pwd)/$build/src/mogura" scripts/make-demo.sh demo
out="$(pwd)/screenshots"
mkdir -p "$out"
shots="start class search card version entry definition preset check confirm open help print first-start"
for f in $shots; do rm -f "$out/$f.png"; done

steps="wait 1200; shot $out/start.png
class $class; wait 600; shot $out/class.png
type 1 $keyword; class $class; wait 600; shot $out/search.png
modal $out/card.png; grid 1
modal $out/version.png; menu About1
menu K3; modal $out/entry.png; grid 1
wait 600; hold; grid 1; wait 800; press BitBtn2; modal $out/print.png; wait 2500; release
wait 600; modal $out/definition.png; menu KS1
wait 600; hold; menu KS1; wait 600; preset 2; modal $out/preset.png; wait 1500; release
wait 600; modal $out/check.png; menu DatabaseD1
wait 600; modal $out/confirm.png $out/open.png; menu I1
wait 600; menu Help1; wait 600; help $out/help.png
wait 600; quit"

(
  cd demo
  unset QT_QPA_PLATFORM
  MOGURA_SCRIPT="$steps" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$exe"
)
# The first start: an empty folder and a fresh home, without definition files.
first="$(mktemp -d)"
(
  cd "$first"
  unset QT_QPA_PLATFORM
  HOME="$first" XDG_CONFIG_HOME="$first/.config" XDG_CACHE_HOME="$first/.cache" \
    MOGURA_SCRIPT="wait 1200; shot $out/first-start.png; wait 300; quit" \
    timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" "$exe"
)
rm -rf "$first"
for f in $shots; do
  [ -s "$out/$f.png" ] || { echo "screenshot $f.png was not written" >&2; exit 1; }
done
# The main window with a search listed is the README's picture.
cp "$out/search.png" doc/main-window.png
echo "screenshots written to $out (and doc/main-window.png)"
