#!/bin/bash
# The time and space a backup costs at N cards (1,000,000 unless given), for a compact
# (a full backup: the old file linked and summed), an add and a class insert (backups of
# changes: what the edit overwrote).
#
#   bench/run_backup_cost.sh BUILD [N] [OTHER_MOGURA]
#
# BUILD is a build folder (its src/mogura, bench/gen and bench/backup_cost_bench). The compact
# is timed with backups and with none (XDG_DATA_HOME a file: the backup fails at once, and
# is warned of); the difference is the backup's time. OTHER_MOGURA, a mogura of another
# version, is timed the same way, for a before and after.
set -e
build=$(cd "$1" && pwd)
n=${2:-1000000}
other=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/gen" "$n" "$work/cards" >/dev/null
touch "$work/no-backups"
# A class insert needs room for a class: gen fills all 100, the chain index room for 90.
# The add goes to a class of its own: a listing of gen's 10,000 cards a class is too long.
XDG_DATA_HOME="$work/no-backups" "$build/src/mogura" -C "$work/cards" --no-index class delete 89 100 >/dev/null 2>&1
XDG_DATA_HOME="$work/no-backups" "$build/src/mogura" -C "$work/cards" --no-index class add Z >/dev/null 2>&1
seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N); echo "$e - $s" | bc; }

# The fastest of three runs of a compaction of a fresh copy (written out first, so that
# no run pays for the copy), with XDG_DATA_HOME=$2.
compact_seconds() {
  local mogura=$1 home=$2 best="" t
  for _ in 1 2 3; do
    rm -rf "$work/home" "$work/c"
    cp -a "$work/cards" "$work/c"
    sync
    t=$(XDG_DATA_HOME="$home" seconds "$mogura" -C "$work/c" --no-index compact)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

compact_cost() {
  local mogura=$1 label=$2 with without
  without=$(compact_seconds "$mogura" "$work/no-backups")
  with=$(compact_seconds "$mogura" "$work/home")
  echo "$label compact: $with s with the backup, $without s without; backup $(du -sb "$work/home" | cut -f1) bytes"
}

echo "$n cards, QA.QAF $(stat -c %s "$work/cards/QA.QAF") bytes"
compact_cost "$build/src/mogura" after
[ -n "$other" ] && compact_cost "$other" before

for edit in "add --class 89 --subject new" "class insert 1 New"; do
  rm -rf "$work/home" "$work/e"
  cp -a "$work/cards" "$work/e"
  sync
  XDG_DATA_HOME="$work/no-backups" "$build/src/mogura" -C "$work/e" --no-index $edit >/dev/null 2>&1
  sync
  XDG_DATA_HOME="$work/home" "$build/bench/backup_cost_bench" "$work/cards" "$work/e" "${edit%% --*}"
done
