#!/usr/bin/env bash
# Speed at scale: mogura beside cat, cp, ripgrep and SQLite on the same generated files.
#
#   bench/run.sh [N ...]        (default: 10000 100000 1000000)
#
# Environment: BUILD (build folder, default build), DATA (cache of generated folders,
# default bench/data), RUNS (timed runs per command, default 5), WORD (a keyword that
# few cards hold, default zebra).
#
# Every command runs once untimed first (warm cache), then RUNS times; the table shows
# medians. Peak memory is that of one more run under /usr/bin/time -f %M.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
data=${DATA:-$root/bench/data}
runs=${RUNS:-5}
word=${WORD:-zebra}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
for n in "${sizes[@]}"; do
  case $n in '' | *[!0-9]*) echo "run.sh: not a card count: $n" >&2; exit 64 ;; esac
done

say() { printf '%s\n' "$*" >&2; }

# --- the build --------------------------------------------------------------------
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# gen belongs to bench/, which the project builds only where libbenchmark-dev is found.
cmake --build "$build" --target mogura gen -j "$(nproc)" >/dev/null ||
  { say "run.sh: building mogura and gen in $build failed (gen needs libbenchmark-dev)"; exit 1; }
mogura=$build/src/mogura
[ -x "$mogura" ] || mogura=$build/src/cli/mogura
gen=$build/bench/gen
[ -x "$mogura" ] && [ -x "$gen" ] || { say "run.sh: mogura or gen not built in $build"; exit 1; }
# A command that fails at once would time as fast as it fails.
"$mogura" --help >/dev/null 2>&1 || { say "run.sh: $mogura does not run"; exit 1; }

# --- the peers, from Debian's packages --------------------------------------------
apt_install() {
  local runner=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || return 1
    runner=(sudo -n)
  fi
  "${runner[@]}" apt-get install -y --no-install-recommends "$@" >/dev/null 2>&1 && return 0
  "${runner[@]}" apt-get update >/dev/null 2>&1 || return 1
  "${runner[@]}" apt-get install -y --no-install-recommends "$@" >/dev/null 2>&1
}
want=()
command -v rg >/dev/null 2>&1 || want+=(ripgrep)
command -v sqlite3 >/dev/null 2>&1 || want+=(sqlite3)
[ -x /usr/bin/time ] || want+=(time)
if [ ${#want[@]} -gt 0 ]; then
  say "installing ${want[*]}"
  apt_install "${want[@]}" || say "could not install ${want[*]}: their rows show n/a"
fi
if ! command -v hyperfine >/dev/null 2>&1; then
  apt_install hyperfine || true  # optional: the timing loop below does without it
fi
have() { command -v "$1" >/dev/null 2>&1; }

# --- timing -------------------------------------------------------------------------
# median_of T...: the middle value (mean of the two middle ones for an even count).
median_of() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure PREPARE CMD...: median wall time in seconds of CMD, PREPARE (a shell command,
# or "") run untimed before each run. Output of CMD is discarded.
measure() {
  local prepare=$1
  shift
  if have hyperfine; then
    local json
    json=$(mktemp)
    local args=(--runs "$runs" --warmup 1 --style none --export-json "$json" -N -i)
    [ -n "$prepare" ] && args+=(--prepare "$prepare")
    if hyperfine "${args[@]}" "$(printf '%q ' "$@")" >/dev/null 2>&1; then
      grep -o '"median": *[0-9.e+-]*' "$json" | head -1 | sed 's/.*: *//'
      rm -f "$json"
      return
    fi
    rm -f "$json"
  fi
  local t=() i t0 t1
  [ -n "$prepare" ] && eval "$prepare"
  "$@" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    [ -n "$prepare" ] && eval "$prepare"
    t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    t1=$EPOCHREALTIME
    t+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')")
  done
  median_of "${t[@]}"
}

# peak_kb PREPARE CMD...: peak resident memory of one run, in kB.
peak_kb() {
  local prepare=$1
  shift
  [ -x /usr/bin/time ] || { echo ""; return; }
  [ -n "$prepare" ] && eval "$prepare"
  local f
  f=$(mktemp)
  /usr/bin/time -o "$f" -f %M "$@" >/dev/null 2>&1 || true
  tail -1 "$f"
  rm -f "$f"
}

results=$data/results.tsv
mkdir -p "$data"
: >"$results"
# row OPERATION N OURS PEER PEER_TIME PEAK_KB FILE_BYTES
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$results"; }

# --- the files, generated once --------------------------------------------------------
prepare_folder() {
  local n=$1 dir=$data/$1
  if [ ! -f "$dir/.ready" ] || [ "$gen" -nt "$dir/.ready" ]; then
    say "generating $n cards in $dir"
    rm -rf "$dir"
    "$gen" "$n" "$dir"
    # Start-up writes the other definition files; let that happen outside the timing.
    "$mogura" -C "$dir" count >/dev/null
    # A generated file is sound: no order errors, no unknown records.
    if [ "$("$mogura" -C "$dir" check | tail -2 | grep -c ' 0$')" -ne 2 ]; then
      say "run.sh: the check of $dir reports errors:"
      "$mogura" -C "$dir" check >&2
      exit 1
    fi
    cp "$dir/QA.QAF" "$dir/QA.QAF.orig"
    cp "$dir/QA.CSV" "$dir/cards.CSV"
    if have sqlite3; then
      iconv -c -f CP932 -t UTF-8 "$dir/QA.CSV" >"$dir/cards.utf8.csv"
      sqlite3 "$dir/cards.db" <<EOF
CREATE TABLE cards(kind INTEGER, class INTEGER, attr INTEGER, note TEXT, title TEXT, subject TEXT, body TEXT);
.mode csv
.import '$dir/cards.utf8.csv' cards
EOF
      rm -f "$dir/cards.utf8.csv"
    fi
    touch "$dir/.ready"
  fi
}

# The Shift-JIS bytes of a UTF-8 text as a byte pattern for rg.
sjis_pattern() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -tx1 -v | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /\\x/g; s/^/(?-u)\\x/'; }

for n in "${sizes[@]}"; do
  prepare_folder "$n"
  dir=$data/$n
  work=$data/$n.work
  rm -rf "$work"
  mkdir -p "$work/import" "$work/compact"
  cp "$dir"/*.CTL "$work/import/"
  cp "$dir"/*.CTL "$work/compact/"
  qaf_bytes=$(stat -c %s "$dir/QA.QAF")
  csv_bytes=$(stat -c %s "$dir/QA.CSV")
  m=("$mogura" -C "$dir")
  say "measuring N=$n"

  t_cat=$(measure "" sh -c "cat '$dir/QA.QAF' >/dev/null")
  for op in count check; do
    row "$op" "$n" "$(measure "" "${m[@]}" "$op")" "cat QA.QAF" "$t_cat" "$(peak_kb "" "${m[@]}" "$op")" "$qaf_bytes"
  done

  t_rg=n/a t_sql=n/a t_sql_class=n/a
  have rg && t_rg=$(measure "" rg -c -F -i "$word" "$dir/QA.CSV")
  like="SELECT count(*) FROM cards WHERE subject LIKE '%$word%' OR body LIKE '%$word%'"
  have sqlite3 && t_sql=$(measure "" sqlite3 "$dir/cards.db" "$like")
  # What each side finds, so that the timings compare like with like.
  found="mogura $("${m[@]}" list --k1 "$word" | wc -l), with folding $("${m[@]}" list --k1 "$word" --aimai | wc -l)"
  have rg && found+=", rg $(rg -c -F -i "$word" "$dir/QA.CSV")"
  have sqlite3 && found+=", sqlite $(sqlite3 "$dir/cards.db" "$like")"
  say "  cards holding $word: $found"
  for fold in "" --aimai; do
    t=$(measure "" "${m[@]}" list --k1 "$word" $fold)
    kb=$(peak_kb "" "${m[@]}" list --k1 "$word" $fold)
    row "list --k1 $word${fold:+ $fold}" "$n" "$t" "rg -c -F -i" "$t_rg" "$kb" "$csv_bytes"
    row "list --k1 $word${fold:+ $fold}" "$n" "$t" "sqlite LIKE" "$t_sql" "$kb" "$csv_bytes"
  done
  jp=もぐら探検
  t_rg_jp=n/a
  have rg && t_rg_jp=$(measure "" rg -c "$(sjis_pattern "$jp")" "$dir/QA.CSV")
  row "list --k1 $jp" "$n" "$(measure "" "${m[@]}" list --k1 "$jp")" "rg -c (Shift-JIS bytes)" "$t_rg_jp" \
    "$(peak_kb "" "${m[@]}" list --k1 "$jp")" "$csv_bytes"

  have sqlite3 && t_sql_class=$(measure "" sqlite3 "$dir/cards.db" "SELECT * FROM cards WHERE class = 100")
  row "list --class 100" "$n" "$(measure "" "${m[@]}" list --class 100)" "sqlite class = 100" "$t_sql_class" \
    "$(peak_kb "" "${m[@]}" list --class 100)" "$qaf_bytes"

  # Export rewrites QA.CSV with the same bytes; import and compaction work on copies.
  # All three write a temporary file, flush it to the disk and rename it over the old
  # one, so cp is shown alone and with the same flush (sync FILE).
  t_cp_csv=$(measure "" cp "$dir/cards.CSV" "$work/copy.CSV")
  t_cps_csv=$(measure "" sh -c "cp '$dir/cards.CSV' '$work/copy.CSV' && sync '$work/copy.CSV'")
  t=$(measure "" "${m[@]}" export --yes)
  kb=$(peak_kb "" "${m[@]}" export --yes)
  row "export" "$n" "$t" "cp QA.CSV" "$t_cp_csv" "$kb" "$csv_bytes"
  row "export" "$n" "$t" "cp + sync QA.CSV" "$t_cps_csv" "$kb" "$csv_bytes"
  cmp -s "$dir/QA.CSV" "$dir/cards.CSV" || say "warning: export of N=$n differs from the generated QA.CSV"

  t_cp_qaf=$(measure "" cp "$dir/QA.QAF.orig" "$work/copy.QAF")
  t_cps_qaf=$(measure "" sh -c "cp '$dir/QA.QAF.orig' '$work/copy.QAF' && sync '$work/copy.QAF'")
  # The prepare steps sync, so that the writing-out of what they leave behind does not
  # fall into the timed run.
  clear_import="sh -c \"rm -f '$work/import/QA.QAF' && sync\""
  t=$(measure "$clear_import" "$mogura" -C "$work/import" import "$dir/cards.CSV" --yes)
  kb=$(peak_kb "$clear_import" "$mogura" -C "$work/import" import "$dir/cards.CSV" --yes)
  row "import" "$n" "$t" "cp QA.QAF" "$t_cp_qaf" "$kb" "$qaf_bytes"
  row "import" "$n" "$t" "cp + sync QA.QAF" "$t_cps_qaf" "$kb" "$qaf_bytes"

  restore="sh -c \"cp '$dir/QA.QAF.orig' '$work/compact/QA.QAF' && sync\""
  t=$(measure "$restore" "$mogura" -C "$work/compact" compact)
  kb=$(peak_kb "$restore" "$mogura" -C "$work/compact" compact)
  row "compact" "$n" "$t" "cp QA.QAF" "$t_cp_qaf" "$kb" "$qaf_bytes"
  row "compact" "$n" "$t" "cp + sync QA.QAF" "$t_cps_qaf" "$kb" "$qaf_bytes"

  # The same walks on a file whose every card was added later (physical order shuffled).
  shuffled=$data/$n.shuffled
  if [ ! -f "$shuffled/.ready" ] || [ "$gen" -nt "$shuffled/.ready" ]; then
    rm -rf "$shuffled"
    "$gen" "$n" "$shuffled" --inserted 100
    "$mogura" -C "$shuffled" count >/dev/null
    touch "$shuffled/.ready"
  fi
  for op in count check; do
    row "$op (shuffled file)" "$n" "$(measure "" "$mogura" -C "$shuffled" "$op")" "cat QA.QAF" "$t_cat" \
      "$(peak_kb "" "$mogura" -C "$shuffled" "$op")" "$qaf_bytes"
  done
  rm -rf "$work"
done

# --- the table ------------------------------------------------------------------------
ms() { awk -v s="$1" 'BEGIN { if (s == "n/a") print "n/a"; else printf "%.1f", s * 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == "n/a" || b + 0 == 0) print "n/a"; else printf "%.2f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { if (k == "") print "n/a"; else printf "%.1f", k / 1024 }'; }

table=$data/results.md
{
  echo "| operation | N | mogura ms | peer | peer ms | ratio | peak MB | file MB |"
  echo "|---|---:|---:|---|---:|---:|---:|---:|"
  while IFS=$'\t' read -r op n ours peer theirs kb bytes; do
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$op" "$n" "$(ms "$ours")" "$peer" "$(ms "$theirs")" \
      "$(ratio "$ours" "$theirs")" "$(mb "$kb")" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')"
  done <"$results"
} >"$table"

printf '%-22s %9s %11s  %-24s %11s %7s %9s %9s\n' operation N "mogura ms" peer "peer ms" ratio "peak MB" "file MB"
while IFS=$'\t' read -r op n ours peer theirs kb bytes; do
  printf '%-22s %9s %11s  %-24s %11s %7s %9s %9s\n' "$op" "$n" "$(ms "$ours")" "$peer" "$(ms "$theirs")" \
    "$(ratio "$ours" "$theirs")" "$(mb "$kb")" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')"
done <"$results"
say "(the same table in Markdown: $table)"
