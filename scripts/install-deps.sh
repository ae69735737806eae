#!/usr/bin/env bash
# Installs the Debian packages the project needs; does nothing for those already present.
#   scripts/install-deps.sh          what the program, its tests and benchmarks need
#   scripts/install-deps.sh --fuzz   also clang and its runtime, for the fuzz targets
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6svg6
  libpcap-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  tshark tcpdump python3-scapy xvfb xauth iproute2 iputils-ping hyperfine
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "wireshark-common wireshark-common/install-setuid boolean false" | "${sudo_cmd[@]}" debconf-set-selections
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
