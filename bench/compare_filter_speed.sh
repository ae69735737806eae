#!/bin/bash
# Times filtering a capture: "zvcli list -Y FILTER" against "tshark -Y FILTER", and
# "zvcli list -f EXPR" against "tcpdump -r FILE EXPR", all to /dev/null, and reports wall
# time and packets per second (hyperfine, mean of the runs) for each.
#
#   bench/compare_filter_speed.sh [CAPTURE] [ZVCLI] [RUNS]
#     CAPTURE  default build-bench/mixed.pcap (made with bench/generate_mixed_capture.py)
#     ZVCLI    default build-rel/bin/zvcli (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
#     RUNS     default 3
set -euo pipefail
cd "$(dirname "$0")/.."
capture=${1:-build-bench/mixed.pcap}
zvcli=${2:-build-rel/bin/zvcli}
runs=${3:-3}
for tool in hyperfine tshark tcpdump capinfos "$zvcli"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -f "$capture" ] || { echo "no capture file: $capture (see bench/generate_mixed_capture.py)" >&2; exit 1; }

display='ip.addr == 10.0.0.0/8 && tcp.port == 443'
bpf='net 10.0.0.0/8 and tcp port 443'
packets=$(capinfos -M -c -T -r "$capture" | cut -f2)
declare -A commands=(
  [zvcli -Y]="$zvcli list $capture -Y '$display'"
  [tshark -Y]="tshark -n -r $capture -Y '$display'"
  [zvcli -f]="$zvcli list $capture -f '$bpf'"
  [tcpdump]="tcpdump -nn -r $capture '$bpf'"
)
order=("zvcli -Y" "tshark -Y" "zvcli -f" "tcpdump")

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
printf "capture: %s (%s packets)\ndisplay filter: %s\ncapture filter: %s\n\n" "$capture" "$packets" "$display" "$bpf"
printf "| command | wall time (s) | packets/s |\n|---|---:|---:|\n"
index=0
for name in "${order[@]}"; do
  index=$((index + 1))
  hyperfine --warmup 1 --runs "$runs" --style none --export-json "$results/$index.json" \
    --output=null "${commands[$name]}" >/dev/null
  python3 - "$name" "$results/$index.json" "$packets" <<'PY'
import json, sys
name, result, packets = sys.argv[1], json.load(open(sys.argv[2]))["results"][0], int(sys.argv[3])
print("| %s | %.2f | %s |" % (name, result["mean"], format(int(packets / result["mean"]), ",")))
PY
done
python3 - "$results" <<'PY'
import json, sys
mean = lambda i: json.load(open(f"{sys.argv[1]}/{i}.json"))["results"][0]["mean"]
print("\nzvcli -Y: %.1fx tshark -Y's speed; zvcli -f: %.2fx tcpdump's speed" % (mean(2) / mean(1), mean(4) / mean(3)))
PY
