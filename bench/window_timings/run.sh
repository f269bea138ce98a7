#!/bin/sh
# How long the desktop program takes to answer a click, measured from outside: under
# Xvfb, damage_probe clicks through XTest and watches what the X server draws (DAMAGE on
# the root window); the answer is drawn when the last drawing before 150 ms of stillness
# ended. Three answers: a class click (the grid listed anew), a row click in Show mode
# (the record box), a row click in Modify mode (the entry dialog). Each is taken RUNS
# times (7) and given as median and worst, in milliseconds.
#
#   bench/window_timings/run.sh [N...]            N cards (default 1000 100000 1000000)
#   CPUS=0,1 bench/window_timings/run.sh 1000000  the program held to processors 0 and 1
#
# Builds mogura-techo, gen and damage_probe in build/ (or $BUILD); installs Xvfb and the
# X development files from Debian's packages when they are missing. Folders are made
# once into bench/data/N/ as bench/run.sh makes them.
set -eu
cd "$(dirname "$0")/../.."
build="${BUILD:-build}"
runs="${RUNS:-7}"
sizes="${*:-1000 100000 1000000}"
sh scripts/install-deps.sh libxdamage-dev libxtst-dev >/dev/null
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"${JOBS:-6}" --target mogura-techo mogura gen damage_probe >/dev/null
probe="$(realpath "$build/bench/damage_probe")"
techo="$(realpath "$build/src/ui/qt/mogura-techo")"

d=$((90 + $$ % 100))
while [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
display=":$d"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
stop() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
export DISPLAY="$display"
until xwininfo -root >/dev/null 2>&1; do sleep 0.1; done

median_worst() {  # the median and the worst of the numbers on standard input
  sort -n | awk '{v[NR] = $1} END {printf "%.1f (%.1f)\n", v[int((NR + 1) / 2)], v[NR]}'
}

for n in $sizes; do
  data="$PWD/bench/data/$n"
  [ -f "$data/QA.QAF" ] || { mkdir -p "$data" && "$build/bench/gen" "$n" "$data" >/dev/null; }
  raw="$data/.window/${CPUS:-all}"  # the single times, one a line, kept for a look
  rm -rf "$raw" && mkdir -p "$raw"
  (cd "$data" && exec ${CPUS:+taskset -c "$CPUS"} "$techo" >"$raw/out.txt" 2>&1) &
  app=$!
  geometry=""
  until [ -n "$geometry" ]; do
    sleep 0.2
    geometry="$(xwininfo -root -tree | sed -n 's/.*("mogura-techo" "Mogura-techo")  *\([0-9]*x[0-9]*+[0-9]*+[0-9]*\).*/\1/p' | head -n 1)"
  done
  sleep 1  # the window settles on the screen (this is no part of a measure)
  # The search index is made by a `mogura` the program starts: the clicks wait for it
  # (60 s at most), so that they time the window at rest.
  tries=0
  while ps -o stat= --ppid "$app" 2>/dev/null | grep -qv '^Z' && [ $tries -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  w=$(echo "$geometry" | sed 's/x.*//')
  x=$(echo "$geometry" | sed 's/.*x[0-9]*+\([0-9]*\)+.*/\1/')
  y=$(echo "$geometry" | sed 's/.*+\([0-9]*\)$/\1/')
  # The form's design pixels on the screen: the form is 615 wide (no frame under Xvfb),
  # scaled for the screen; the client lies under a menu bar of 19 pixels at the scale
  # of a 1280x1024 Xvfb (1.2).
  px() { echo $(($1 * w / 615)); }
  top=$((y + 19))
  ignore="--ignore $((x + $(px 530))),$((top + $(px 32))),$(px 48),$(px 48)"  # the status picture's own timer
  class_x=$((x + $(px 200)))
  class_y() { echo $((top + $(px 48) + $(px 15) * $1 + $(px 15) / 2 + 2)); }
  row_x=$((x + $(px 300)))
  row_y=$((top + $(px 152) + $(px 15) + 2 + $(px 15) / 2 + 1))
  : >"$raw/class"
  : >"$raw/record"
  : >"$raw/entry"
  i=0
  while [ $i -lt "$runs" ]; do
    # Classes 1 to 6 in turn, each a change of the listing.
    $probe $ignore click $class_x "$(class_y $((i % 6)))" | awk '/^first/ {print $4}' >>"$raw/class"
    $probe $ignore click $row_x $row_y | awk '/^first/ {print $4}' >>"$raw/record"
    $probe $ignore key Escape >/dev/null || true
    sleep 0.3  # what the box left to do is done before the next click
    i=$((i + 1))
  done
  # Modify mode, its button pressed over a listed class: a row click opens the entry
  # dialog. It is closed by Escape or, where Escape does not close it, by its OK button
  # (the card written back unchanged).
  $probe $ignore click $class_x "$(class_y 0)" >/dev/null
  $probe $ignore click $((x + $(px 137))) $((top + $(px 12))) >/dev/null
  i=0
  while [ $i -lt "$runs" ]; do
    $probe $ignore click $row_x $row_y | awk '/^first/ {print $4}' >>"$raw/entry"
    $probe $ignore key Escape >/dev/null || true
    dialog="$(xwininfo -root -tree | sed -n 's/.*"DataInput": ("mogura-techo" "Mogura-techo")  *[0-9]*x[0-9]*+\([0-9]*\)+\([0-9]*\).*/\1 \2/p' | head -n 1)"
    if [ -n "$dialog" ]; then
      set -- $dialog
      $probe $ignore click $(($1 + $(px 220))) $(($2 + $(px 380))) >/dev/null
    fi
    sleep 0.5  # the card written back and the folder followed, before the next click
    i=$((i + 1))
  done
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
  printf '| %s | %s | %s | %s | %s |\n' "$n" "${CPUS:-all}" \
    "$(median_worst <"$raw/class")" "$(median_worst <"$raw/record")" "$(median_worst <"$raw/entry")"
done
