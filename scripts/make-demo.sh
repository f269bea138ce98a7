#!/bin/sh
# Prepares a demo working folder: pictures, help, and a data file with sample cards.
set -e
cd "$(dirname "$0")/.."
dir="${1:-demo}"
mogura="${MOGURA:-build/src/mogura}"
[ -x "$mogura" ] || mogura=build/src/cli/mogura
mkdir -p "$dir"
for f in assets/*.BMP assets/fa7.HLP; do
  [ -e "$f" ] && cp -f "$f" "$dir/"
done
if [ -e "$dir/QA.QAF" ]; then
  : # the cards of an earlier run are kept
elif [ -e assets/demo/sample.csv ] && [ -e assets/demo/QA.CTL ]; then
  cp -f assets/demo/*.CTL "$dir/"
  "$mogura" -C "$dir" import "$(pwd)/assets/demo/sample.csv" --yes >/dev/null
else
  "$mogura" -C "$dir" new --yes
fi
echo "demo folder ready: $dir"
