#!/bin/bash
# Times filtering a capture: "zvcli list -Y FILTER" against "tshark -Y FILTER", and
# "zvcli list -f EXPR" against "tcpdump -r FILE EXPR", all to /dev/null. The four commands
# take turns, round after round, so that a change in the machine's load falls on all of
# them alike; reports the mean wall and CPU time (user + system, /usr/bin/time) of each,
# packets per second by wall time, and the load average before and after.
#
#   bench/compare_filter_speed.sh [CAPTURE] [ZVCLI] [ROUNDS]
#     CAPTURE  default build-bench/mixed.pcap (made with bench/generate_mixed_capture.py)
#     ZVCLI    default build-rel/bin/zvcli (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
#     ROUNDS   default 2
set -euo pipefail
cd "$(dirname "$0")/.."
capture=${1:-build-bench/mixed.pcap}
zvcli=${2:-build-rel/bin/zvcli}
rounds=${3:-2}
for tool in tshark tcpdump capinfos /usr/bin/time "$zvcli"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -f "$capture" ] || { echo "no capture file: $capture (see bench/generate_mixed_capture.py)" >&2; exit 1; }

display='ip.addr == 10.0.0.0/8 && tcp.port == 443'
bpf='net 10.0.0.0/8 and tcp port 443'
packets=$(capinfos -M -c -T -r "$capture" | cut -f2)
names=("zvcli -Y" "tshark -Y" "zvcli -f" "tcpdump")
commands=(
  "$zvcli list $capture -Y '$display'"
  "tshark -n -r $capture -Y '$display'"
  "$zvcli list $capture -f '$bpf'"
  "tcpdump -nn -r $capture '$bpf'"
)

times=$(mktemp)
trap 'rm -f "$times"' EXIT
printf "capture: %s (%s packets)\ndisplay filter: %s\ncapture filter: %s\nload average before: %s\n\n" \
  "$capture" "$packets" "$display" "$bpf" "$(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  for index in "${!commands[@]}"; do
    /usr/bin/time -a -o "$times" -f "$index %e %U %S" bash -c "${commands[$index]}" >/dev/null 2>&1
  done
done
printf "load average after: %s\n\n" "$(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$times" "$packets" "${names[@]}" <<'PY'
import sys
path, packets, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
runs = {}
for line in open(path):
    index, wall, user, system = line.split()
    runs.setdefault(int(index), []).append((float(wall), float(user) + float(system)))
mean = lambda values: sum(values) / len(values)
wall = {i: mean([w for w, _ in r]) for i, r in runs.items()}
cpu = {i: mean([c for _, c in r]) for i, r in runs.items()}
print("| command | wall time (s) | CPU time (s) | packets/s |\n|---|---:|---:|---:|")
for i, name in enumerate(names):
    print("| %s | %.2f | %.2f | %s |" % (name, wall[i], cpu[i], format(int(packets / wall[i]), ",")))
print("\nzvcli -Y: %.1fx tshark -Y's speed (CPU time %.1fx); zvcli -f: %.2fx tcpdump's (CPU time %.2fx)"
      % (wall[1] / wall[0], cpu[1] / cpu[0], wall[3] / wall[2], cpu[3] / cpu[2]))
PY
