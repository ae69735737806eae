#!/usr/bin/env bash
# Sets up, builds the release build into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF
cmake --build build
if [ -x build/bin/zelvoran ]; then
  exec build/bin/zelvoran "$@"
fi
exec build/bin/zvcli protocols
