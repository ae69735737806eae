#!/usr/bin/env bash
# Sets up, builds the test build (AddressSanitizer + UndefinedBehaviorSanitizer) into
# build-test/ and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
python3 scripts/check-layering.py
# Line tables only (-g1): sanitizer reports keep file and line, the build is lighter.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DZV_SANITIZE=ON -DZV_BUILD_TESTS=ON
cmake --build build-test
cd build-test
exec ctest --output-on-failure -j "$(nproc)" "$@"
