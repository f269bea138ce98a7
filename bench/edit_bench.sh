#!/usr/bin/env bash
# What an edit costs on the real-text million, beside SQLite inserting one row into an
# FTS5 trigram table of the same cards, and what a search right after an edit costs
# beside the same search on an unchanged folder.
#
#   bench/edit_bench.sh [N]      (default: 1000000)
#
# Environment: BUILD (build folder, default build), DATA (cache of generated folders,
# default bench/data), RUNS (timed runs, default 20).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
data=${DATA:-$root/bench/data}
runs=${RUNS:-20}
n=${1:-1000000}
mogura=$build/src/mogura
gen=$build/bench/gen
cmake --build "$build" --target mogura gen -j 5 >/dev/null
export XDG_CACHE_HOME=$data/edit.cache
mkdir -p "$data"

say() { printf '%s\n' "$*" >&2; }

# The dictionary as lines of subject TAB body in Shift-JIS, as bench/run.sh makes it.
corpus=$data/edict.sj
if [ ! -s "$corpus" ]; then
  iconv -f EUC-JP -t UTF-8 /usr/share/edict/edict | tail -n +2 |
    sed -E "s| /|\t|; s|/\$||; s|/|; |g; s|,|;|g; s|\"|'|g" | iconv -c -f UTF-8 -t CP932 >"$corpus"
fi
src=$data/edit.$n
if [ ! -f "$src/.ready" ] || [ "$gen" -nt "$src/.ready" ]; then
  say "generating $n cards of real text in $src"
  rm -rf "$src"
  "$gen" "$n" "$src" --text "$corpus" >/dev/null
  "$mogura" -C "$src" count --no-index >/dev/null
  iconv -c -f CP932 -t UTF-8 "$src/QA.CSV" >"$src/cards.utf8.csv"
  sqlite3 "$src/cards.db" <<SQL
CREATE TABLE cards(kind INTEGER, class INTEGER, attr INTEGER, note TEXT, title TEXT, subject TEXT, body TEXT);
.mode csv
.import '$src/cards.utf8.csv' cards
CREATE VIRTUAL TABLE fts USING fts5(subject, body, tokenize='trigram');
INSERT INTO fts SELECT subject, body FROM cards;
SQL
  rm -f "$src/cards.utf8.csv"
  touch "$src/.ready"
fi

# A working copy with its index made, the clock well past the copy's times.
work=$data/edit.$n.work
rm -rf "$work" "$XDG_CACHE_HOME"
cp -r "$src" "$work"
sleep 0.2
"$mogura" -C "$work" count >/dev/null
for ((i = 0; i < 600; i++)); do
  ls "$XDG_CACHE_HOME"/mogura/*.idx >/dev/null 2>&1 && break
  sleep 0.1
done
"$mogura" -C "$work" count >/dev/null
m=("$mogura" -C "$work")

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
time_runs() {  # the median of RUNS runs of a command, in seconds
  hyperfine -N --runs "$runs" --warmup 2 --style none --export-json "$data/edit.json" "$@" >/dev/null 2>&1
  grep -o '"median": *[0-9.e+-]*' "$data/edit.json" | head -1 | sed 's/.*: *//'
}
peak_mb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }

t_add=$(time_runs "$(printf '%q ' "${m[@]}" add --class 99 --subject x --body 'added aardvark')")
kb_add=$(peak_mb "${m[@]}" add --class 99 --subject x)
t_sql=$(time_runs "sqlite3 $work/cards.db \"INSERT INTO fts(subject, body) VALUES ('x', 'added aardvark')\"")
kb_sql=$(peak_mb sqlite3 "$work/cards.db" "INSERT INTO fts(subject, body) VALUES ('x', 'y')")
# A change in place of a row found by a search, and of a row of a class listing.
t_mod_k=$(time_runs "$(printf '%q ' "${m[@]}" modify 1 --k1 aardvark --subject y)")
kb_mod_k=$(peak_mb "${m[@]}" modify 1 --k1 aardvark --subject y)
t_mod_c=$(time_runs "$(printf '%q ' "${m[@]}" modify 1 --class 99 --subject y)")
kb_mod_c=$(peak_mb "${m[@]}" modify 1 --class 99 --subject y)
t_sql_up=$(time_runs "sqlite3 $work/cards.db \"UPDATE fts SET subject = 'y' WHERE rowid = 5\"")
# 50 adds one after the other, each its own process.
t0=$EPOCHREALTIME
for ((i = 0; i < 50; i++)); do "${m[@]}" add --class 99 --subject "loop $i" >/dev/null; done
t_loop=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
t0=$EPOCHREALTIME
for ((i = 0; i < 50; i++)); do sqlite3 "$work/cards.db" "INSERT INTO fts(subject, body) VALUES ('loop', '$i')"; done
t_sql_loop=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')

printf '%-44s %9s %9s\n' operation ms "peak MB"
printf '%-44s %9s %9s\n' "mogura add --class 99" "$(ms "$t_add")" "$kb_add"
printf '%-44s %9s %9s\n' "sqlite3 INSERT INTO fts" "$(ms "$t_sql")" "$kb_sql"
printf '%-44s %9s %9s\n' "mogura modify 1 --k1 aardvark" "$(ms "$t_mod_k")" "$kb_mod_k"
printf '%-44s %9s %9s\n' "mogura modify 1 --class 99" "$(ms "$t_mod_c")" "$kb_mod_c"
printf '%-44s %9s\n' "sqlite3 UPDATE fts" "$(ms "$t_sql_up")"
printf '%-44s %9s\n' "50 x mogura add" "$(ms "$t_loop")"
printf '%-44s %9s\n' "50 x sqlite3 INSERT INTO fts" "$(ms "$t_sql_loop")"
ls -la "$XDG_CACHE_HOME"/mogura >&2

# A search right after an edit against the same search with nothing changed between.
for w in aardvark the; do
  t_after=$(time_runs --prepare "$(printf '%q ' "${m[@]}" add --class 99 --subject x)" \
    "$(printf '%q ' "${m[@]}" list --k1 $w)")
  t_still=$(time_runs "$(printf '%q ' "${m[@]}" list --k1 $w)")
  printf '%-44s %9s\n' "list --k1 $w, right after an add" "$(ms "$t_after")"
  printf '%-44s %9s\n' "list --k1 $w, nothing changed" "$(ms "$t_still")"
done
"${m[@]}" list --k1 aardvark | tail -1 >&2
"${m[@]}" list --k1 aardvark --no-index | tail -1 >&2
