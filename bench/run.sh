#!/usr/bin/env bash
# Speed at scale: mogura beside cat, cp, ripgrep and SQLite on the same generated files.
#
#   bench/run.sh [N ...]        (default: 10000 100000 1000000)
#
# Environment: BUILD (build folder, default build), DATA (cache of generated folders,
# default bench/data), RUNS (timed runs per command, default 5), WORD (a keyword that
# few cards hold, default zebra), REAL (0: leave out the rows on real text).
#
# Besides the generated texts, each size is measured on real text: the Japanese-English
# dictionary of Debian's edict package (Japanese headwords with their readings as
# subjects, the English glosses as bodies), the data file copied in by cp as a file of
# another program would come. Those rows, marked (real), show the search index (made
# behind the first command, then read by the next) beside --no-index and the peers: rg
# on the export, SQLite LIKE and an SQLite FTS5 trigram table of the same cards.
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
cmake --build "$build" --target mogura gen -j 6 >/dev/null ||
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
[ "${REAL:-1}" = 0 ] || [ -f /usr/share/edict/edict ] || want+=(edict)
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

# The cache folder of the search index, inside the data folder so that a run leaves
# nothing in the user's own.
export XDG_CACHE_HOME=$data/cache
results=$data/results.tsv
notes=$data/notes.txt
mkdir -p "$data"
: >"$results"
: >"$notes"
# row OPERATION N OURS PEER PEER_TIME PEAK_KB FILE_BYTES
row() { printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@" >>"$results"; }

# --- the files, generated once --------------------------------------------------------
# make_cards_db DIR [SQL]: DIR/cards.db, a table `cards` of DIR/QA.CSV, then SQL.
make_cards_db() {
  iconv -c -f CP932 -t UTF-8 "$1/QA.CSV" >"$1/cards.utf8.csv"
  sqlite3 "$1/cards.db" <<EOF
CREATE TABLE cards(kind INTEGER, class INTEGER, attr INTEGER, note TEXT, title TEXT, subject TEXT, body TEXT);
.mode csv
.import '$1/cards.utf8.csv' cards
${2:-}
EOF
  rm -f "$1/cards.utf8.csv"
}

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
    have sqlite3 && make_cards_db "$dir"
    touch "$dir/.ready"
  fi
}

# The index file of DIR's data file, named by the file's device and inode.
index_of() { printf '%s/mogura/%x-%x.idx' "$XDG_CACHE_HOME" $(stat -c '%d %i' "$1/QA.QAF"); }

# Waits until the index of DIR's data file is made, a few seconds behind the command
# that walked.
wait_for_index() {
  local dir=$1 i
  for ((i = 0; i < 600; i++)); do
    "$mogura" -C "$dir" count >/dev/null
    [ -f "$(index_of "$dir")" ] && return 0
    sleep 0.1
  done
  say "run.sh: no index was made for $dir"
}

# The Shift-JIS bytes of a UTF-8 text as a byte pattern for rg.
sjis_pattern() { printf '%s' "$1" | iconv -f UTF-8 -t CP932 | od -An -tx1 -v | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/ /\\x/g; s/^/(?-u)\\x/'; }

for n in "${sizes[@]}"; do
  prepare_folder "$n"
  dir=$data/$n
  wait_for_index "$dir"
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

  # 10,000 cards added through one batch, 100 to each class, beside SQLite inserting the
  # same rows in one transaction; every run starts from the generated file.
  mkdir -p "$work/batch"
  cp "$dir"/*.CTL "$work/batch/"
  awk 'BEGIN { for (i = 0; i < 10000; i++)
    printf "{\"op\":\"add\",\"class\":%d,\"subject\":\"batch %d\",\"body\":\"本文 %d\"}\n", i % 100 + 1, i, i }' \
    >"$work/adds.jsonl"
  restore_batch="sh -c \"cp '$dir/QA.QAF.orig' '$work/batch/QA.QAF' && sync\""
  t=$(measure "$restore_batch" "$mogura" -C "$work/batch" batch "$work/adds.jsonl")
  kb=$(peak_kb "$restore_batch" "$mogura" -C "$work/batch" batch "$work/adds.jsonl")
  t_sql_adds=n/a
  if have sqlite3; then
    awk 'BEGIN { print "BEGIN;"; for (i = 0; i < 10000; i++)
      printf "INSERT INTO cards VALUES(1,%d,1,\x27\x27,\x27\x27,\x27batch %d\x27,\x27本文 %d\x27);\n", i % 100 + 1, i, i
      print "COMMIT;" }' >"$work/adds.sql"
    restore_db="sh -c \"cp '$dir/cards.db' '$work/cards.db' && sync\""
    t_sql_adds=$(measure "$restore_db" sh -c "sqlite3 '$work/cards.db' <'$work/adds.sql'")
  fi
  row "batch of 10000 adds" "$n" "$t" "sqlite 10000 inserts, one transaction" "$t_sql_adds" "$kb" "$qaf_bytes"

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

# --- real text ------------------------------------------------------------------------
# The dictionary as lines of subject TAB body in Shift-JIS; commas and double quotes of
# the glosses become semicolons and single quotes, so that the peers' CSV reading keeps
# every card's text in its own columns.
real_corpus() {
  local corpus=$data/edict.sj
  if [ ! -s "$corpus" ]; then
    iconv -f EUC-JP -t UTF-8 /usr/share/edict/edict | tail -n +2 |
      sed -E "s| /|\t|; s|/\$||; s|/|; |g; s|,|;|g; s|\"|'|g" | iconv -c -f UTF-8 -t CP932 >"$corpus"
  fi
  printf '%s' "$corpus"
}

prepare_real() {
  local n=$1 dir=$data/real.$1
  if [ ! -f "$dir/.ready" ] || [ "$gen" -nt "$dir/.ready" ]; then
    say "generating $n cards of real text in $dir"
    rm -rf "$dir" "$dir.gen"
    "$gen" "$n" "$dir.gen" --text "$(real_corpus)"
    mkdir -p "$dir"
    cp "$dir.gen"/* "$dir/"  # written by cp, as a file of another program is
    rm -rf "$dir.gen"
    "$mogura" -C "$dir" count --no-index >/dev/null
    have sqlite3 && make_cards_db "$dir" "CREATE VIRTUAL TABLE fts USING fts5(subject, body, tokenize='trigram');
INSERT INTO fts SELECT subject, body FROM cards;"
    touch "$dir/.ready"
  fi
}

real_rows() {
  local n=$1 dir=$data/real.$1
  prepare_real "$n"
  rm -rf "$XDG_CACHE_HOME"
  local qaf_bytes csv_bytes m=("$mogura" -C "$dir")
  qaf_bytes=$(stat -c %s "$dir/QA.QAF")
  csv_bytes=$(stat -c %s "$dir/QA.CSV")
  say "measuring N=$n on real text"
  local t_cat t_rg_the
  t_cat=$(measure "" sh -c "cat '$dir/QA.QAF' >/dev/null")
  t_rg_the=$(measure "" rg -c -F -i the "$dir/QA.CSV")
  # The first command after a change: touch leaves the file too new for an index to be
  # made from it, so every run finds none, as the first one after a change does.
  local changed="touch '$dir/QA.QAF'"
  row "count, first after a change (real)" "$n" "$(measure "$changed" "${m[@]}" count)" "cat QA.QAF" \
    "$t_cat" "$(peak_kb "$changed" "${m[@]}" count)" "$qaf_bytes"
  row "list --k1 the, first after a change (real)" "$n" "$(measure "$changed" "${m[@]}" list --k1 the)" \
    "rg -c -F -i" "$t_rg_the" "$(peak_kb "$changed" "${m[@]}" list --k1 the)" "$csv_bytes"
  sleep 2.2  # past the time within which a write could hide from an index made now
  wait_for_index "$dir"
  local idx_bytes
  idx_bytes=$(stat -c %s "$(index_of "$dir")")
  say "  index: $((idx_bytes / 1048576)) MB beside a data file of $((qaf_bytes / 1048576)) MB"
  local noidx
  for noidx in "" --no-index; do
    row "count${noidx:+ $noidx} (real)" "$n" "$(measure "" "${m[@]}" count $noidx)" "cat QA.QAF" "$t_cat" \
      "$(peak_kb "" "${m[@]}" count $noidx)" "$qaf_bytes"
  done
  local w fold like fts fts_rows t_rg t_like t_fts t_fts_rows t kb op
  for w in aardvark the information ox 日本語 学校; do
    t_rg=n/a t_like=n/a t_fts=n/a
    if printf '%s' "$w" | grep -q '^[a-z]*$'; then
      have rg && t_rg=$(measure "" rg -c -F -i "$w" "$dir/QA.CSV")
    else
      have rg && t_rg=$(measure "" rg -c "$(sjis_pattern "$w")" "$dir/QA.CSV")
    fi
    like="SELECT count(*) FROM cards WHERE subject LIKE '%$w%' OR body LIKE '%$w%'"
    fts="SELECT count(*) FROM fts WHERE fts MATCH '\"$w\"'"
    # The same rows as the listing prints: the first grid's worth, with their texts.
    fts_rows="SELECT rowid, subject, body FROM fts WHERE fts MATCH '\"$w\"' LIMIT 5000"
    t_fts_rows=n/a
    if have sqlite3; then
      t_like=$(measure "" sqlite3 "$dir/cards.db" "$like")
      t_fts=$(measure "" sqlite3 "$dir/cards.db" "$fts")
      t_fts_rows=$(measure "" sqlite3 "$dir/cards.db" "$fts_rows")
    fi
    say "  cards holding $w: mogura $("${m[@]}" list --k1 "$w" 2>/dev/null | wc -l)," \
      "sqlite $(sqlite3 "$dir/cards.db" "$like" 2>/dev/null), fts5 $(sqlite3 "$dir/cards.db" "$fts" 2>/dev/null)"
    for fold in "" --aimai --no-index; do
      [ "$fold" = --aimai ] && [ "$w" != the ] && [ "$w" != aardvark ] && continue
      op="list --k1 $w${fold:+ $fold} (real)"
      t=$(measure "" "${m[@]}" list --k1 "$w" $fold)
      kb=$(peak_kb "" "${m[@]}" list --k1 "$w" $fold)
      row "$op" "$n" "$t" "rg -c" "$t_rg" "$kb" "$csv_bytes"
      row "$op" "$n" "$t" "sqlite FTS5 trigram" "$t_fts" "$kb" "$csv_bytes"
      row "$op" "$n" "$t" "sqlite FTS5 trigram, printing the rows" "$t_fts_rows" "$kb" "$csv_bytes"
      row "$op" "$n" "$t" "sqlite LIKE" "$t_like" "$kb" "$csv_bytes"
    done
  done
  for noidx in "" --no-index; do
    row "list --class 100${noidx:+ $noidx} (real)" "$n" "$(measure "" "${m[@]}" list --class 100 $noidx)" "cat QA.QAF" \
      "$t_cat" "$(peak_kb "" "${m[@]}" list --class 100 $noidx)" "$qaf_bytes"
  done
  echo "index of $n cards of real text: $idx_bytes bytes beside a data file of $qaf_bytes bytes" >>"$notes"
}

if [ "${REAL:-1}" != 0 ] && [ -f /usr/share/edict/edict ]; then
  for n in "${sizes[@]}"; do real_rows "$n"; done
fi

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
  [ -s "$notes" ] && { echo; sed 's/^/- /' "$notes"; }
} >"$table"

printf '%-22s %9s %11s  %-24s %11s %7s %9s %9s\n' operation N "mogura ms" peer "peer ms" ratio "peak MB" "file MB"
while IFS=$'\t' read -r op n ours peer theirs kb bytes; do
  printf '%-22s %9s %11s  %-24s %11s %7s %9s %9s\n' "$op" "$n" "$(ms "$ours")" "$peer" "$(ms "$theirs")" \
    "$(ratio "$ours" "$theirs")" "$(mb "$kb")" "$(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }')"
done <"$results"
cat "$notes" >&2
say "(the same table in Markdown: $table)"
