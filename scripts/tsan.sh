#!/bin/sh
# Builds the tests of the layers whose walks start threads (store, search, csv) under
# ThreadSanitizer in build-tsan/ (or the folder given) and runs them.
#   scripts/tsan.sh [DIR]
set -e
cd "$(dirname "$0")/.."
dir="${1:-build-tsan}"
if command -v clang++ >/dev/null 2>&1; then
  compilers="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
else
  compilers=""
fi
# shellcheck disable=SC2086
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Sanitize $compilers -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1 -g" \
  -DMOGURA_WITH_QT=OFF -DMOGURA_WITH_BENCH=OFF -DMOGURA_WITH_TESTS=ON -DMOGURA_WITH_FUZZ=OFF >/dev/null
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --build "$dir" -j "$jobs" --target test_store test_search test_csv
cd "$dir"
for t in test_store test_search test_csv; do
  TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}" "tests/$t" --gtest_brief=1
done
