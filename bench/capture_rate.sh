#!/bin/bash
# Capture rate: frames offered at a fixed rate on one end of a veth pair, counted on the
# other end by a capture instance of the engine (capture_rate_counter) and, in the same
# run, by tcpdump -w /dev/null. Runs as root inside a network namespace of its own.
#
#   bench/capture_rate.sh [BUILD-DIR] [SECONDS] [RATE...]
# Defaults: build, 3 seconds, rates 50000 200000 400000 frames per second.
set -euo pipefail

build=${1:-build}
seconds=${2:-3}
shift $(( $# > 2 ? 2 : $# ))
rates=("$@")
[ ${#rates[@]} -eq 0 ] && rates=(50000 200000 400000)

counter=$build/bench/capture_rate_counter
sender=$build/bench/capture_rate_sender
for tool in "$counter" "$sender"; do
  [ -x "$tool" ] || { echo "missing $tool: build the targets capture_rate_counter and capture_rate_sender" >&2; exit 1; }
done
[ "$(id -u)" -eq 0 ] || { echo "capture_rate.sh needs root (network namespace, capture)" >&2; exit 1; }
command -v tcpdump >/dev/null || { echo "capture_rate.sh needs tcpdump" >&2; exit 1; }

ns=zvbench-$$
work=$(mktemp -d)
cleanup() { ip netns del "$ns" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

ip netns add "$ns"
ip netns exec "$ns" sh -c 'echo 1 > /proc/sys/net/ipv6/conf/all/disable_ipv6; echo 1 > /proc/sys/net/ipv6/conf/default/disable_ipv6'
ip -n "$ns" link add zva0 type veth peer name zvb0
ip -n "$ns" link set zva0 up
ip -n "$ns" link set zvb0 up

wait_for_file() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.05; done; return 1; }

printf '%-10s %10s %12s %22s %22s\n' "rate/s" "sent" "achieved/s" "zelvoran delivered" "tcpdump captured"
for rate in "${rates[@]}"; do
  rm -f "$work"/*
  ip netns exec "$ns" tcpdump -i zvb0 -w /dev/null -n 2>"$work/tcpdump.err" &
  tcpdump_pid=$!
  ip netns exec "$ns" "$counter" zvb0 "$work/ready" >"$work/counter.out" 2>"$work/counter.err" &
  counter_pid=$!
  wait_for_file "$work/ready"
  until grep -q "listening on" "$work/tcpdump.err"; do sleep 0.05; done
  started=$(date +%s.%N)
  sent=$(ip netns exec "$ns" "$sender" zva0 "$rate" "$seconds")
  achieved=$(echo "$sent/($(date +%s.%N)-$started)" | bc -l)
  sleep 1
  kill -INT "$tcpdump_pid" "$counter_pid"
  wait "$tcpdump_pid" "$counter_pid" || true
  delivered=$(cat "$work/counter.out")
  cat "$work/counter.err" >&2
  captured=$(sed -n 's/^\([0-9]*\) packets\{0,1\} captured.*/\1/p' "$work/tcpdump.err")
  printf '%-10s %10s %12.0f %14s (%5.1f%%) %14s (%5.1f%%)\n' "$rate" "$sent" "$achieved" \
    "$delivered" "$(echo "100*$delivered/$sent" | bc -l)" "$captured" "$(echo "100*$captured/$sent" | bc -l)"
done
