#!/bin/sh
# Runs every fuzz target from its seed corpus in fuzz/corpus/<target>/.
#   scripts/fuzz.sh [--quick] [SECONDS]    (default 60 seconds a target)
# --quick runs each for 3 seconds and at most 20000 inputs, as ./test.sh does, with the
# targets of the sanitizer build build-asan/ (scripts/sanitize.sh). A longer run builds
# optimised targets of its own in build-fuzz/. The corpus a run grows stays in
# <build>/fuzz-corpus/, and a crashing input is kept in <build>/fuzz-artifacts/<target>/
# and ends the script with an error.
set -e
cd "$(dirname "$0")/.."
seconds=60
limit=""
if [ "$1" = "--quick" ]; then
  seconds=3
  limit="-runs=20000"
  shift
fi
[ -n "$1" ] && seconds="$1"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang not found, the fuzz targets are not built"
  exit 0
fi
if [ -n "$limit" ]; then
  dir="${MOGURA_ASAN_BUILD:-$(pwd)/build-asan}"
  scripts/sanitize.sh --build-only "$dir"
else
  dir="${MOGURA_FUZZ_BUILD:-$(pwd)/build-fuzz}"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DMOGURA_WITH_QT=OFF -DMOGURA_WITH_BENCH=OFF -DMOGURA_WITH_TESTS=OFF -DMOGURA_WITH_FUZZ=ON -DMOGURA_WERROR=ON >/dev/null
  for corpus in fuzz/corpus/*/; do
    cmake --build "$dir" -j "$(nproc)" --target "fuzz_$(basename "$corpus")"
  done
fi
failed=0
for corpus in fuzz/corpus/*/; do
  target="$(basename "$corpus")"
  work="$dir/fuzz-corpus/$target"
  artifacts="$dir/fuzz-artifacts/$target"
  mkdir -p "$work" "$artifacts"
  cp -n "$corpus"* "$work"/ 2>/dev/null || true
  log="$dir/fuzz-$target.log"
  # shellcheck disable=SC2086
  if "$dir/fuzz/fuzz_$target" -max_total_time="$seconds" $limit -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
    runs="$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")"
    echo "fuzz_$target: ${runs:-?} runs, no failure"
  else
    echo "fuzz_$target: FAILED, see $log and $artifacts"
    tail -n 30 "$log"
    failed=1
  fi
done
exit "$failed"
