#!/usr/bin/env bash
# The cost of changes as transactions: add, modify, class insert and compact on folders
# of N cards, on the disk of DATA and on a tmpfs, timed for each mogura binary given and
# with the syncs each command makes counted (strace).
#
#   bench/txn_cost.sh MOGURA [MOGURA ...]      (N: SIZES, default "100000 1000000")
#
# Environment: BUILD (build folder with gen, default build), DATA (a folder on the disk to
# measure, default bench/data/txn), SHM (a tmpfs folder, default /dev/shm/mogura-txn),
# RUNS (timed runs per command, default 3; the table shows medians).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build}
data=${DATA:-$root/bench/data/txn}
shm=${SHM:-/dev/shm/mogura-txn}
runs=${RUNS:-3}
sizes=(${SIZES:-100000 1000000})
[ $# -gt 0 ] || { echo "usage: txn_cost.sh MOGURA [MOGURA ...]" >&2; exit 64; }

# Backups of the measured folders stay beside them, out of the user's.
export XDG_DATA_HOME=$data/home XDG_CACHE_HOME=$data/cache

cmds=("add --class 50 --subject bench" "modify 2 --class 50 --subject changed" "class insert 50" "compact")

# Median of the seconds one command takes on a fresh copy of the folder.
time_cmd() {
  local exe=$1 src=$2 work=$3 cmd=$4 times=()
  for _ in $(seq "$runs"); do
    rm -rf "$work"; cp -r "$src" "$work"
    sync
    local t0 t1
    t0=$(date +%s.%N)
    (cd "$work" && "$exe" --no-index $cmd >/dev/null 2>&1) || true
    t1=$(date +%s.%N)
    times+=("$(echo "$t1 - $t0" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

syncs_of() {
  local exe=$1 src=$2 work=$3 cmd=$4
  rm -rf "$work"; cp -r "$src" "$work"
  (cd "$work" && strace -f -c -e trace=fsync,fdatasync -o "$work.strace" "$exe" --no-index $cmd >/dev/null 2>&1) || true
  awk '$NF == "fsync" || $NF == "fdatasync" { n += $4 } END { print n + 0 }' "$work.strace"
}

printf '| cards | disk | command |'
for exe in "$@"; do printf ' %s s | syncs |' "$(basename "$(dirname "$(dirname "$(dirname "$exe")")")")"; done
printf '\n|---|---|---|'
for _ in "$@"; do printf -- '---|---|'; done
printf '\n'
for n in "${sizes[@]}"; do
  for place in disk tmpfs; do
    base=$data; [ "$place" = tmpfs ] && base=$shm
    mkdir -p "$base"
    src=$base/src-$n
    if [ ! -f "$src/QA.QAF" ]; then
      "$build/bench/gen" "$n" "$src" >/dev/null
      # Room for a class to be inserted (gen makes 100), and the definition files a first
      # start writes, so that the syncs counted are the command's own.
      (cd "$src" && "$1" --no-index class delete 99 100 >/dev/null 2>&1 && "$1" --no-index count >/dev/null)
      rm -f "$src"/*.journal
    fi
    for cmd in "${cmds[@]}"; do
      printf '| %s | %s | %s |' "$n" "$place" "${cmd%% --*}"
      for exe in "$@"; do
        printf ' %.3f | %s |' "$(time_cmd "$exe" "$src" "$base/work" "$cmd")" "$(syncs_of "$exe" "$src" "$base/work" "$cmd")"
      done
      printf '\n'
    done
  done
  rm -rf "$shm/src-$n" "$shm/work"
done
