#!/bin/bash
# The connection monitor's speed goals in one command: builds connection_monitor_bench in
# a Release build of its own (without the windows) and runs it as root. It prints the load
# average before and after, one table refresh beside `ss -tanp`, and for the monitored
# transfer both throughputs, the payload bytes delivered and what the kernel and the driver
# dropped.
#
#   sudo bench/connection_monitor.sh [BUILD-DIR [SOCKETS [MEGABYTES]]]
# Defaults: build-bench-monitor, 10000 sockets, 100 MB.
set -euo pipefail

source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-bench-monitor}
sockets=${2:-10000}
megabytes=${3:-100}

[ "$(id -u)" -eq 0 ] || { echo "connection_monitor.sh needs root (network namespace, capture)" >&2; exit 1; }
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_GUI=OFF -DZV_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" connection_monitor_bench >/dev/null
"$build/bench/connection_monitor_bench" "$sockets" "$megabytes"
