#!/usr/bin/env bash
# The program's resident memory around one analysis window: at a fresh start, with a
# capture file's window open and loaded, and after that window is closed. Runs the
# program under a virtual X server with openbox, answers the dialogs with xdotool and
# reads VmRSS from /proc.
#
#   bench/window_memory.sh CAPTURE_FILE [DISPLAY_NUMBER]   (default: one from 90 to 98)
#
# The program is $BUILD_DIR/bin/zelvoran (default build-rel, a Release build:
# cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release; ninja -C build-rel zelvoran).
# Needs Xvfb, openbox, xdotool (and imagemagick's import when $SHOTS names a folder for
# pictures of the screen with the window open and closed).
set -euo pipefail
cd "$(dirname "$0")/.."
capture=$(realpath "${1:?usage: bench/window_memory.sh CAPTURE_FILE [DISPLAY_NUMBER]}")
display=:${2:-$((90 + RANDOM % 9))}
program="$PWD/${BUILD_DIR:-build-rel}/bin/zelvoran"
scratch=$(mktemp -d)
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
sleep 1
export ZELVORAN_REGISTRY="$scratch/registry.reg" XDG_DATA_HOME="$scratch/data"
export ZELVORAN_DRIVER="emulated:$PWD/docs/screenshots/demo-driver.conf"

resident() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# Waits until the resident size has not changed for three seconds; prints it (KiB).
settled() {
  local last=-1 now same=0
  while [ "$same" -lt 3 ]; do
    sleep 1
    now=$(resident "$1")
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; fi
    last=$now
  done
  echo "$now"
}
press() { xdotool key --clearmodifiers "$@"; sleep 0.5; }
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1; }

"$program" >"$scratch/program.log" 2>&1 &
zv=$!
xdotool windowactivate --sync "$(window "Select Adapter")"
press Escape
main=$(window "^Zelvoran")
fresh=$(settled "$zv")
xdotool windowactivate --sync "$main"
press ctrl+o
xdotool windowactivate --sync "$(window "Open")"
xdotool type --delay 20 "$capture"
press Return
sleep 2
press Return  # the memory limit question, when the file needs more: Raise
loaded=$(settled "$zv")
[ -z "${SHOTS:-}" ] || import -window root "$SHOTS/loaded.png"
xdotool windowactivate --sync "$main"
# The maximized window's close button at the right end of the menu bar.
xdotool mousemove 1590 28 click 1
closed=$(settled "$zv")
[ -z "${SHOTS:-}" ] || import -window root "$SHOTS/closed.png"
kill "$zv"
wait "$zv" 2>/dev/null || true
printf 'fresh start:   %8d KiB\nwindow open:   %8d KiB\nwindow closed: %8d KiB (%+.1f%% of the fresh start)\n' \
  "$fresh" "$loaded" "$closed" "$(echo "($closed - $fresh) * 100 / $fresh" | bc -l)"
