#!/usr/bin/env bash
# Takes the README's screenshots: starts the program on the emulated driver of
# docs/screenshots/demo-driver.conf under a virtual X server, captures, and saves pictures
# of the main window with its analysis window to docs/screenshots/main-window.png and,
# on its "Protocol Statistics" tab, docs/screenshots/statistics.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target zelvoran zelvoran-screenshot
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
output=${1:-docs/screenshots/main-window.png}
statistics=${2:-docs/screenshots/statistics.png}
ZELVORAN_REGISTRY="$scratch/registry.reg" XDG_DATA_HOME="$scratch/data" \
ZELVORAN_DRIVER="emulated:$PWD/docs/screenshots/demo-driver.conf" \
  xvfb-run -a -s "-screen 0 1400x900x24" "$build/bin/zelvoran-screenshot" "$output" "$statistics"
echo "saved $output and $statistics"
