#!/usr/bin/env bash
# Opens a capture of 1,000,000 packets in the program (Release build) and reports how soon
# the first rows show, the longest time the window kept the event loop waiting, and the
# resident memory per packet beyond the frame bytes. The capture file is made on the first
# run (in build/bench-data/); the memory limit is raised in a settings store of the
# benchmark's own before the program starts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
packets=${1:-1000000}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target zelvoran open_capture_bench
data="$build/bench-data"
mkdir -p "$data"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'driver-mode 0\nadapter emu0\n  description "Emulated Ethernet Adapter 0"\n' > "$scratch/driver.conf"
ZELVORAN_REGISTRY="$scratch/registry.reg" XDG_DATA_HOME="$scratch/data" ZELVORAN_DRIVER="emulated:$scratch/driver.conf" \
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$build/bin/open_capture_bench" "$data/capture-$packets.zvd" "$packets"
