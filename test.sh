#!/bin/sh
# Installs what is missing, builds, and runs every test through ctest; builds the release
# as a user would (warnings stop it here); then the unit tests once more under the address
# and undefined-behaviour sanitizers, and each fuzz target for a few seconds.
set -e
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh build -DMOGURA_WERROR=ON
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DMOGURA_WERROR=ON
scripts/install-deps.sh clang libclang-rt-14-dev
scripts/sanitize.sh
scripts/fuzz.sh --quick
