#!/bin/sh
# The fuzz targets of fuzz/, in two ways:
#   scripts/fuzz.sh --quick
#     replays every input of fuzz/corpus/<target>/ and fuzz/regressions/<target>/ once, with
#     the targets of the sanitizer build build-asan/ (scripts/sanitize.sh): no exploration,
#     so the same commit always gets the same verdict. This is what ./test.sh runs.
#   scripts/fuzz.sh [--seed N] [--target NAME] [SECONDS]    (default 60 seconds a target)
#     explores from those inputs with optimised targets of its own in build-fuzz/, seeded
#     (a random seed unless given; it is printed, so that a run can be repeated). Each run
#     starts from the checked-in inputs in a fresh folder; runs with different seeds may go
#     side by side once the targets are built. A crashing input is kept in
#     build-fuzz/fuzz-artifacts/<target>-<seed>/ and ends the script with an error: reduce it
#     (the target with -minimize_crash=1), mend the fault and add it to fuzz/regressions/<target>/.
set -e
cd "$(dirname "$0")/.."
quick=0
seconds=60
seed=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) quick=1 ;;
    --seed) seed="$2"; shift ;;
    --target) only="$2"; shift ;;
    *) seconds="$1" ;;
  esac
  shift
done
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang not found, the fuzz targets are not built"
  exit 0
fi
targets=""
for corpus in fuzz/corpus/*/; do
  t="$(basename "$corpus")"
  if [ -z "$only" ] || [ "$only" = "$t" ] || [ "$only" = "fuzz_$t" ]; then targets="$targets $t"; fi
done
if [ -z "$targets" ]; then
  echo "fuzz: no target $only" >&2
  exit 2
fi
# The checked-in inputs of a target, one path a line.
inputs() {
  find "fuzz/corpus/$1" "fuzz/regressions/$1" -type f 2>/dev/null | sort
}

failed=0
if [ "$quick" -eq 1 ]; then
  dir="${MOGURA_ASAN_BUILD:-$(pwd)/build-asan}"
  scripts/sanitize.sh --build-only "$dir"
  for t in $targets; do
    log="$dir/fuzz-$t.log"
    count="$(inputs "$t" | wc -l)"
    # Files as arguments: libFuzzer runs each once and explores nothing.
    # shellcheck disable=SC2046
    if "$dir/fuzz/fuzz_$t" -timeout=10 -rss_limit_mb=2048 $(inputs "$t") >"$log" 2>&1; then
      echo "fuzz_$t: $count inputs, no failure"
    else
      echo "fuzz_$t: FAILED on $(sed -n 's/^Running: //p' "$log" | tail -n 1), see $log"
      tail -n 30 "$log"
      failed=1
    fi
  done
  exit "$failed"
fi

[ -n "$seed" ] || seed="$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')"
echo "fuzz: seed $seed (scripts/fuzz.sh --seed $seed${only:+ --target $only} $seconds to run the same again)"
dir="${MOGURA_FUZZ_BUILD:-$(pwd)/build-fuzz}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DMOGURA_WITH_QT=OFF -DMOGURA_WITH_BENCH=OFF -DMOGURA_WITH_TESTS=OFF -DMOGURA_WITH_FUZZ=ON -DMOGURA_WERROR=ON >/dev/null
for t in $targets; do
  cmake --build "$dir" -j "$(nproc)" --target "fuzz_$t"
done
for t in $targets; do
  work="$(mktemp -d)"
  artifacts="$dir/fuzz-artifacts/$t-$seed"
  mkdir -p "$artifacts"
  inputs "$t" | while read -r f; do cp "$f" "$work/"; done
  log="$dir/fuzz-$t-$seed.log"
  if "$dir/fuzz/fuzz_$t" -seed="$seed" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
    runs="$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")"
    echo "fuzz_$t: ${runs:-?} runs, no failure"
  else
    echo "fuzz_$t: FAILED with seed $seed, see $log and $artifacts"
    tail -n 30 "$log"
    failed=1
  fi
  rm -rf "$work"
done
exit "$failed"
