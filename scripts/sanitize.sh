#!/bin/sh
# Builds the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (or the folder given) and runs them through ctest. With clang the same
# build also carries the fuzz targets, which scripts/fuzz.sh then runs.
#   scripts/sanitize.sh [--build-only] [DIR]
set -e
cd "$(dirname "$0")/.."
build_only=0
if [ "$1" = "--build-only" ]; then
  build_only=1
  shift
fi
dir="${1:-build-asan}"
# Unoptimised (half the build time of -O1 under the sanitizers) with line tables only, so
# that reports name the source lines.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O0"
if command -v clang++ >/dev/null 2>&1; then
  compilers="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
  flags="$flags -gline-tables-only"
  fuzz=ON
else
  compilers=""
  flags="$flags -g1"
  fuzz=OFF
fi
# shellcheck disable=SC2086
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Sanitize $compilers -DCMAKE_CXX_FLAGS="$flags" \
  -DMOGURA_WITH_QT=OFF -DMOGURA_WITH_BENCH=OFF -DMOGURA_WITH_TESTS=ON -DMOGURA_WITH_FUZZ=$fuzz -DMOGURA_WERROR=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"
[ "$build_only" -eq 1 ] && exit 0
cd "$dir"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  ctest --output-on-failure --timeout 900 -j "$(nproc)"
