#!/bin/sh
# Builds the tests of the layers that start threads or processes under ThreadSanitizer in
# build-tsan/ (or the folder given) and runs them through ctest: store, search and csv
# (walks split over threads), index (its maker process), edit and backup, and cli, which
# runs the sanitized mogura as a program, the maker behind its commands included.
#   scripts/tsan.sh [DIR]
set -e
cd "$(dirname "$0")/.."
root="$(pwd)"
dir="${1:-build-tsan}"
layers="store search csv cardindex edit backup cli"
if command -v clang++ >/dev/null 2>&1; then
  compilers="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
else
  compilers=""
fi
# shellcheck disable=SC2086
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Sanitize $compilers -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1 -gline-tables-only" \
  -DMOGURA_WITH_QT=OFF -DMOGURA_WITH_BENCH=OFF -DMOGURA_WITH_TESTS=ON -DMOGURA_WITH_FUZZ=OFF >/dev/null
targets=""
for layer in $layers; do targets="$targets test_$layer"; done
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" --target $targets
cd "$dir"
TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}:suppressions=$root/scripts/tsan.supp" \
  ctest --output-on-failure --timeout 900 -j "$(nproc)" -L "^($(echo "$layers" | tr ' ' '|'))\$"
