#!/usr/bin/env bash
# How soon the desktop program lists again after mogura changed its folder, measured from
# outside the window's own events: see bench/desktop_follow.cpp.
#
#   bench/desktop_follow.sh [N [ROUNDS]]      (default: 100000 cards, 20 rounds)
#
# Environment: BUILD (build folder, default build); BRING (where mogura cannot change the
# folder while the window holds it: "patch", the changed records written in place, as
# mogura writes them, the default; "rename", a copy renamed over QA.QAF); NO_INDEX=1 (the
# window without its search index). Runs offscreen unless DISPLAY is set (xvfb-run).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
n=${1:-100000}
rounds=${2:-20}
cmake --build "$build" --target mogura gen desktop_follow -j 5 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gen" "$n" "$work/dir" >/dev/null
cp -a "$work/dir" "$work/side"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
export XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
echo "$n cards, $(nproc) processors"
case ${BRING:-patch} in
  patch) patch="python3 $root/bench/patch_records.py" ;;
  rename) patch="$root/bench/rename_over.sh" ;;
  *) echo "desktop_follow.sh: BRING is patch or rename" >&2; exit 64 ;;
esac
echo "bringing changes by ${BRING:-patch}"
PATCH=$patch MOGURA_EXE="$build/src/mogura" "$build/bench/desktop_follow" "$work/dir" "$work/side" "$rounds"
