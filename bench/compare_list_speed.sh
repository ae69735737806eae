#!/bin/bash
# Times "zvcli list" against tshark and tcpdump listing the same capture, all to /dev/null,
# and reports packets per second (hyperfine, mean of the runs) and peak memory
# (/usr/bin/time -v, maximum resident set size) for each.
#
#   bench/compare_list_speed.sh [CAPTURE] [ZVCLI] [RUNS]
#     CAPTURE  default build-bench/mixed.pcap (made with bench/generate_mixed_capture.py)
#     ZVCLI    default build-rel/bin/zvcli (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
#     RUNS     default 3
set -euo pipefail
cd "$(dirname "$0")/.."
capture=${1:-build-bench/mixed.pcap}
zvcli=${2:-build-rel/bin/zvcli}
runs=${3:-3}
for tool in hyperfine tshark tcpdump capinfos /usr/bin/time "$zvcli"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -f "$capture" ] || { echo "no capture file: $capture (see bench/generate_mixed_capture.py)" >&2; exit 1; }

packets=$(capinfos -M -c -T -r "$capture" | cut -f2)
# tshark with the columns of the packet list: number, source, destination, captured
# length, info (summary), protocol, time (in UTC), interface.
tshark_fields=""
for field in frame.number _ws.col.Source _ws.col.Destination frame.cap_len _ws.col.Info _ws.col.Protocol \
             frame.time frame.interface_name; do
  tshark_fields+=" -e $field"
done
declare -A commands=(
  [zvcli]="$zvcli list $capture"
  [tshark]="env TZ=UTC tshark -n -r $capture -T fields$tshark_fields"
  [tcpdump]="tcpdump -nn -r $capture"
)
order=(zvcli tshark tcpdump)

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for name in "${order[@]}"; do
  hyperfine --warmup 1 --runs "$runs" --style none --export-json "$results/$name.json" \
    --output=null "${commands[$name]}" >/dev/null
  /usr/bin/time -v ${commands[$name]} >/dev/null 2>"$results/$name.time" || true
done

printf "capture: %s (%s packets, %s bytes)\n\n" "$capture" "$packets" "$(stat -c %s "$capture")"
printf "| tool | wall time (s) | CPU time (s) | packets/s | peak RSS (MiB) |\n|---|---:|---:|---:|---:|\n"
for name in "${order[@]}"; do
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$results/$name.time")
  python3 - "$name" "$results/$name.json" "$packets" "$rss" <<'PY'
import json, sys
name, result, packets, rss = sys.argv[1], json.load(open(sys.argv[2]))["results"][0], int(sys.argv[3]), int(sys.argv[4])
print("| %s | %.2f | %.2f | %s | %.1f |" % (name, result["mean"], result["user"] + result["system"],
                                         format(int(packets / result["mean"]), ","), rss / 1024))
PY
  mean=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['results'][0]['mean'])" "$results/$name.json")
  echo "$name $mean $rss" >> "$results/summary"
done
python3 - "$results/summary" "$packets" <<'PY'
import sys
rows = {line.split()[0]: (float(line.split()[1]), int(line.split()[2])) for line in open(sys.argv[1])}
z, t, d = rows["zvcli"], rows["tshark"], rows["tcpdump"]
print("\nzvcli packets/s: %.1fx tshark's, %.1fx tcpdump's; peak memory %.2fx tshark's" %
      (t[0] / z[0], d[0] / z[0], z[1] / t[1]))
PY
