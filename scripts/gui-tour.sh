#!/usr/bin/env bash
# A tour of the program's windows as a person sees them: under a virtual X server with a
# small window manager, the program runs on the emulated driver of
# docs/screenshots/demo-driver.conf, is driven with xdotool (choosing an adapter,
# capturing, selecting a packet, opening its tree, every statistics page, find, export,
# the options window, the address book, the packet generator) and then opens a capture
# file; every step is saved as a picture of the whole screen.
#
#   scripts/gui-tour.sh OUTPUT_DIR [WIDTHxHEIGHT ...]     (default: 1600x1000 800x600)
#
# Pictures go to OUTPUT_DIR/<size>/NN-step.png, with the chart pictures of the HTML report
# the tour exports. The program is taken from $BUILD_DIR/bin
# (default build-test); the virtual X server's display number is $TOUR_DISPLAY (default: a
# random one from 90 to 98). Needs: Xvfb, openbox, xdotool, xwininfo (x11-utils) and import
# (imagemagick). Not part of the test command: it needs a window manager and takes time.
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:?usage: scripts/gui-tour.sh OUTPUT_DIR [WIDTHxHEIGHT ...]}
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1600x1000 800x600)
build=${BUILD_DIR:-build-test}
program="$PWD/$build/bin/zelvoran"
capture_file="$PWD/tests/data/tcpip/mail_exchange.pcap"
[ -x "$program" ] || { echo "no program at $program (set BUILD_DIR)" >&2; exit 1; }
for tool in Xvfb openbox xdotool xwininfo import; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

export ASAN_OPTIONS=detect_leaks=0  # the sanitizer build: leaks at exit are not the tour's matter
export ZELVORAN_DRIVER="emulated:$PWD/docs/screenshots/demo-driver.conf"

step=0
shots=
shot() {  # shot NAME: the whole screen after the program settled
  sleep "${SETTLE:-1.2}"
  step=$((step + 1))
  import -window root "$(printf '%s/%02d-%s.png' "$shots" "$step" "$1")"
}
key() { xdotool key --clearmodifiers --delay 80 "$@"; sleep 0.4; }
typed() { xdotool type --delay 30 "$1"; }
# Waits (at most 20 s) for a window whose title matches and makes it the active one.
window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1) || true
  [ -n "$id" ] || { echo "step $step: no window \"$1\"" >&2; return 0; }
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  echo "$id"
}
# Says so when a window whose title matches is still shown (after asking it to close).
gone() {
  sleep 0.5
  if xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
    echo "step $step: window \"$1\" still open" >&2
  fi
}
# Opens the main window's menu that is `right` menus after File and chooses the item
# `down` items below its first (disabled and hidden items are passed over).
menu() {
  local right=$1 down=$2
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  key alt+f
  for ((i = 0; i < right; i++)); do key Right; done
  for ((i = 0; i < down; i++)); do key Down; done
  key Return
}

tour() {  # tour SIZE
  local size=$1 display=:${TOUR_DISPLAY:-$((90 + RANDOM % 9))} scratch
  local width=${size%x*} height=${size#*x}
  shots="$output/$size"
  step=0
  mkdir -p "$shots"
  scratch=$(mktemp -d)
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  local wm=$!
  sleep 1
  export ZELVORAN_REGISTRY="$scratch/registry.reg" XDG_DATA_HOME="$scratch/data"

  # Live capture.
  "$program" >"$scratch/program.log" 2>&1 &
  local zv=$!
  window "Select Adapter" >/dev/null
  shot adapter-dialog
  key Home space  # the list has the focus: tick the first adapter
  shot adapter-ticked
  key Return
  main=$(window "^Zelvoran")
  shot main-window-at-start
  menu 2 0  # Capture > Start
  sleep 2
  shot capturing
  key ctrl+Home ctrl+Down ctrl+Down ctrl+Down ctrl+Down  # the fifth packet
  shot packet-selected
  # A click into the decode tree (between the list above and the hex view below), then
  # its first node opened with everything under it.
  xdotool mousemove "$((width * 3 / 10))" "$((height * 58 / 100))" click 1
  key Home asterisk
  shot tree-expanded
  for page in general protocol mac-traffic mac-statistics ip-traffic ip-statistics size; do
    key ctrl+Next
    shot "page-$page"
  done
  key ctrl+Next  # back to the packet page
  key ctrl+f
  window "^Find" >/dev/null
  shot find-dialog
  typed "example"
  key Return
  shot find-result
  key Escape  # the "No match" message, when the search found nothing
  key ctrl+e
  window "^Export" >/dev/null
  shot export-dialog
  typed "$scratch/report.htm"
  key Return
  shot export-report-options
  key Return
  sleep 1
  shot export-done
  cp "$scratch"/report_*.jpg "$shots/" 2>/dev/null || echo "step $step: the report wrote no chart pictures" >&2
  menu 3 1  # Monitor > Options ...
  window "Option" >/dev/null
  shot options-window
  key alt+F4
  gone "Option"
  menu 4 0  # Tools > Address Book
  window "Address Book" >/dev/null
  shot address-book
  key alt+F4
  gone "Address Book"
  menu 4 1  # Tools > Packet Generator
  shot packet-generator
  menu 0 3  # File > Exit
  window "Zelvoran" >/dev/null
  shot exit-asks-about-unsaved-packets
  key alt+F4  # the question's window closed: the program asks nothing more and ends
  sleep 3
  kill "$zv" 2>/dev/null || true
  wait "$zv" || true

  # A capture file given on the command line: its window should be the one in front.
  "$program" "$capture_file" >>"$scratch/program.log" 2>&1 &
  zv=$!
  window "Select Adapter" >/dev/null
  key Escape
  main=$(window "^Zelvoran")
  SETTLE=3 shot capture-file-window
  kill "$zv" 2>/dev/null || true
  wait "$zv" 2>/dev/null || true
  cp "$scratch/program.log" "$shots/program.log"

  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
  echo "saved $step pictures in $shots"
}

for size in "${sizes[@]}"; do tour "$size"; done
