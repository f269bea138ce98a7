#!/bin/sh
# Installs what is missing, builds, and runs every test through ctest; then the unit
# tests once more under the address and undefined-behaviour sanitizers, the tests of the
# layers that start threads under the thread sanitizer, and each fuzz target for a few
# seconds.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
scripts/install-deps.sh clang libclang-rt-14-dev
scripts/sanitize.sh
scripts/tsan.sh
scripts/fuzz.sh --quick
