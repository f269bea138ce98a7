#!/bin/sh
# Installs what is missing; builds the programs as a release, as a user builds them, with
# the tests and benchmarks (warnings stop it here), in build-release/, and runs every test
# through ctest on what it built; then the unit tests once more under the address and
# undefined-behaviour sanitizers, the tests of the layers that start threads or processes
# under the thread sanitizer, and each fuzz target on its checked-in inputs.
# Every stage says one line (its name, the cases it ran, its seconds); what it printed is
# kept in build-logs/<stage>.log, and shown when it fails.
set -e
cd "$(dirname "$0")"
logs="$(pwd)/build-logs"
mkdir -p "$logs"

# The cases a stage's log tells of: ctest's count, else the gtest programs' counts added
# up, else the inputs the fuzz targets replayed.
cases_in() {
  n="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1)"
  [ -n "$n" ] || n="$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$1" | awk '{s += $1} END {if (NR) print s}')"
  [ -n "$n" ] || n="$(sed -n 's/^fuzz_.*: \([0-9]*\) inputs.*/\1/p' "$1" | awk '{s += $1} END {if (NR) print s}')"
  echo "${n:-0}"
}

# stage NAME COMMAND...: runs the command, its output into the stage's log.
stage() {
  name="$1"
  shift
  log="$logs/$name.log"
  start="$(date +%s)"
  if "$@" >"$log" 2>&1; then
    cases="$(cases_in "$log")"
    [ "$cases" -gt 0 ] || cases="no"
    echo "stage $name: $cases cases, $(($(date +%s) - start)) s"
  else
    echo "stage $name: FAILED after $(($(date +%s) - start)) s; the end of $log:"
    tail -n 60 "$log"
    exit 1
  fi
}

ctest_all() (
  cd build-release && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j "$(nproc)"
)

stage deps sh -c 'scripts/install-deps.sh && scripts/install-deps.sh clang libclang-rt-14-dev'
stage build scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DMOGURA_WERROR=ON
stage ctest ctest_all
stage sanitize scripts/sanitize.sh
stage tsan scripts/tsan.sh
stage fuzz scripts/fuzz.sh --quick
