#!/bin/sh
# The installed tree as a user gets it: `cmake --install` of the build into a fresh prefix,
# then its desktop entry (valid, naming the program and its icon), the icon in every size
# of the hicolor theme, both manual pages in English and Japanese, the bash completion and
# the copyright file, no screenshot driver; then the desktop program
# started from the prefix offscreen, in an empty home folder as a launcher starts it, and
# on a folder given, each closed by SIGTERM as a session's end closes it. Both programs
# tell their version, and the desktop program its usage, with no display to open; a usage
# error is one line.
#
#   installed_tree.sh BUILD_DIR VERSION   (exit 77: skipped, desktop-file-validate missing)
set -eu
build="$1"
version="$2"
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate missing: skipped"; exit 77; }
tmp="$(mktemp -d)"
# What the test started is ended with it, however it ends.
# (`live` holds the processes started and not yet waited for.)
live=""
trap 'for p in $live; do kill -KILL $p 2>/dev/null || true; done; rm -rf "$tmp"' EXIT
waited() { live="$(echo " $live " | sed "s/ $1 / /")"; }
prefix="$tmp/usr"
fail() {
  echo "installed tree: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/mogura" ] || fail "bin/mogura missing"
[ -x "$prefix/bin/mogura-techo" ] || fail "bin/mogura-techo missing"
[ ! -e "$prefix/bin/mogura-techo-demo" ] || fail "the screenshot driver is installed"

entry="$prefix/share/applications/mogura-techo.desktop"
[ -f "$entry" ] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "desktop entry not valid"
grep -qx 'Exec=mogura-techo' "$entry" || fail "desktop entry does not start mogura-techo"
grep -qx 'Icon=mogura-techo' "$entry" || fail "desktop entry names no icon"
grep -qx 'StartupWMClass=Mogura-techo' "$entry" || fail "desktop entry names no window class"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | {
    read -r a b c d e f g h
    echo "$(((a << 24) | (b << 16) | (c << 8) | d))x$(((e << 24) | (f << 16) | (g << 8) | h))"
  }
}
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/mogura-techo.png"
  [ -f "$icon" ] || fail "no icon of $size"
  [ "$(od -An -c -j1 -N3 "$icon" | tr -d ' ')" = "PNG" ] || fail "icon of $size is no PNG"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "icon of $size is $(png_size "$icon")"
done

for page in man1/mogura man1/mogura-techo ja/man1/mogura ja/man1/mogura-techo; do
  man="$prefix/share/man/$page.1.gz"
  [ -s "$man" ] || fail "no manual page $page.1.gz"
  gzip -dc "$man" | grep -q '^\.TH ' || fail "$page.1.gz is no manual page"
done
[ -f "$prefix/share/bash-completion/completions/mogura" ] || fail "no bash completion"
[ -f "$prefix/share/doc/mogura/copyright" ] || fail "no copyright file"

no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
[ "$(no_display "$prefix/bin/mogura" --version)" = "mogura $version" ] || fail "mogura --version"
[ "$(no_display "$prefix/bin/mogura-techo" --version)" = "mogura-techo $version" ] || fail "mogura-techo --version"
no_display "$prefix/bin/mogura-techo" --help | grep -q '^使い方: mogura-techo' || fail "mogura-techo --help"
status=0
# (Qt takes options of its own: the program's are told from them once Qt has read them.)
QT_QPA_PLATFORM=offscreen "$prefix/bin/mogura-techo" --bogus 2>"$tmp/err.txt" || status=$?
[ $status -eq 64 ] && [ "$(grep -c '^mogura-techo: ' "$tmp/err.txt")" -eq 1 ] &&
  grep -q '(詳しくは mogura-techo --help)$' "$tmp/err.txt" || fail "a usage error of mogura-techo: $status, $(cat "$tmp/err.txt")"

# True when process $1 catches SIGTERM (bit 15 of its caught-signal mask).
catches_sigterm() {
  mask="$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)"
  [ -n "$mask" ] && [ $((0x$mask & 0x4000)) -ne 0 ]
}

# True once process $1 has ended (gone, or a zombie waiting for its status).
ended() {
  state="$(sed -n 's/^State:[[:space:]]*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null)"
  [ -z "$state" ] || [ "$state" = Z ]
}

# Starts the installed desktop program in folder $1 with arguments $3...; waits for the
# class list file $2 it makes at start-up and for it to catch SIGTERM, which it does from
# before start-up, then ends it with signal $SIG (TERM when not set): it must close and
# exit 0. Ten seconds bound the wait for the end; they are no measure of it.
start_and_close() {
  folder="$1"
  made="$2"
  shift 2
  (cd "$folder" && exec env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen \
    "$prefix/bin/mogura-techo" "$@" >"$tmp/out.txt" 2>&1) &
  pid=$!
  live="$live $pid"
  tries=0
  until [ -f "$made" ] && catches_sigterm $pid; do
    tries=$((tries + 1))
    [ $tries -le 600 ] || { kill -KILL $pid; cat "$tmp/out.txt" >&2; fail "not started (no $made) after 60 s"; }
    kill -0 $pid 2>/dev/null || { cat "$tmp/out.txt" >&2; fail "the program ended at start-up"; }
    sleep 0.1
  done
  kill -"${SIG:-TERM}" $pid
  tries=0
  until ended $pid; do
    tries=$((tries + 1))
    [ $tries -le 100 ] || { kill -KILL $pid; cat "$tmp/out.txt" >&2; fail "still running 10 s after SIG${SIG:-TERM}"; }
    sleep 0.1
  done
  status=0
  wait $pid || status=$?
  waited $pid
  [ $status -eq 0 ] || { cat "$tmp/out.txt" >&2; fail "exit status $status after SIG${SIG:-TERM}"; }
}

home="$tmp/home"
mkdir "$home"
own="$home/.local/share/mogura-techo"
start_and_close "$home" "$own/QA.CTL"
for f in QA.CTL QA_fld1.CTL QA_fld2.CTL QA_fld3.CTL QA_fld4.CTL; do
  [ -f "$own/$f" ] || fail "no $f in the data folder"
done
[ -z "$(find "$home" -maxdepth 1 -type f)" ] || fail "files in the home folder: $(ls "$home")"

cards="$tmp/cards"
mkdir "$cards"
start_and_close "$home" "$cards/QA.CTL" "$cards"
# The window's first start leaves the definition files alone: mogura makes the data file.
"$prefix/bin/mogura" -C "$cards" new >/dev/null || fail "mogura new from the prefix"
"$prefix/bin/mogura" -C "$cards" classes >/dev/null || fail "mogura from the prefix"
# A data file cut short: start-up stops in the box that tells of the read past its end
# (a signal that comes before the box closes it as soon as it opens). Each ending signal
# closes the box and the window without waiting on it; the data file is left as it was.
gen="$build/bench/gen"
if [ -x "$gen" ]; then
  cut="$tmp/cut"
  "$gen" 1000 "$cut" >/dev/null
  truncate -s 100000 "$cut/QA.QAF"
  cp "$cut/QA.QAF" "$tmp/cut.QAF"
  for SIG in TERM INT HUP; do
    start_and_close "$cut" "$cut/QA.CTL" "$cut"
    cmp -s "$cut/QA.QAF" "$tmp/cut.QAF" || fail "QA.QAF changed by the close on SIG$SIG"
  done
  SIG=TERM
else
  echo "no $gen: the signals over a box are not tried"
fi
# The window's class under a real X server, where one can be started: the ASCII class the
# desktop entry names.
if command -v Xvfb >/dev/null && command -v xprop >/dev/null && command -v xwininfo >/dev/null; then
  d=$((70 + $$ % 200))
  while [ -e "/tmp/.X$d-lock" ]; do d=$((d + 1)); done
  display=":$d"
  Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  live="$live $xvfb"
  classes=""
  tries=0
  (cd "$cards" && exec env -u QT_QPA_PLATFORM DISPLAY="$display" HOME="$home" "$prefix/bin/mogura-techo" >"$tmp/x.txt" 2>&1) &
  shown=$!
  live="$live $shown"
  until [ -n "$classes" ] || [ $tries -gt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
    window="$(DISPLAY="$display" xwininfo -root -tree 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*("mogura-techo" .*/\1/p' | head -n 1)"
    # Until the window has its class, xprop says "not found".
    [ -n "$window" ] && classes="$(DISPLAY="$display" xprop -id "$window" WM_CLASS 2>/dev/null | grep ' = ' || true)"
  done
  kill -TERM $shown 2>/dev/null || true
  wait $shown 2>/dev/null || true
  waited $shown
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  waited $xvfb
  [ "$classes" = 'WM_CLASS(STRING) = "mogura-techo", "Mogura-techo"' ] || fail "window class: ${classes:-none seen}"
fi
echo "installed tree ok"
