#!/bin/sh
# Sample Weather Maps in the real program (tmux, 80x25): the main menu, the
# maps menu, an entry, the explanation, the map viewer beside talvo, a key,
# and back on the main menu; then the program ends with the terminal as it
# was. Nothing here depends on which stations the data file holds.
. "$2/tests/terminal/talvo.inc"
key() {
  keys "$1"
  sleep 0.15
}

# From the start to the maps menu: Sample Weather Maps is the fourth entry.
to_maps_menu() {
  wait_for "◄ MAIN MENU ►" 20
  key Down
  key Down
  key Down
  key Enter
  wait_for "◄ SAMPLE MAPS MENU ►" 5
}

start_talvo "$work/run"
to_maps_menu
screen | grep -qF "│  Surface Analysis     │" || fail "maps menu entries missing"
key Down
key Enter
wait_for "Following map is a Surface Forecast map (FSXX)" 5
wait_for " Press any key to continue " 2
screen | grep -qF "If you have seen the picture, then press ANY KEY to go back to the Main Menu" ||
  fail "the explanation's key line is missing"
key Space
# The viewer's chart: braille dots, its bottom frame a row of them.
wait_for "⣀⣀⣀⣀⣀⣀⣀⣀" 10
screen | grep -qF "MAIN MENU" && fail "the program's screen shows through the chart"
sleep 0.6
key x
wait_for "◄ MAIN MENU ►" 10
screen | grep -qF "⣀⣀⣀⣀" && fail "the chart is still shown on the main menu"
echo "ok: main menu, maps menu, an entry, the explanation, the chart, a key, the main menu"

key Escape
wait_for "END  PROGRAM" 5
wait_for_exit "$work/run" 15
[ "$(exit_status "$work/run")" = 0 ] || fail "exit status $(exit_status "$work/run"): $(cat "$work/run/stderr.txt")"
echo "ok: the program ends afterwards with the terminal as it was"

# Without the viewer (talvo alone in a folder, no chartx on PATH): a window
# in the program says so, a key closes it, the main menu is back.
mkdir -p "$work/alone/bin" "$work/alone/run"
cp "$build/talvo" "$work/alone/bin/"
cp "$build/TALVO.DAT" "$work/alone/run/"
session=alone
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s alone \
  "cd '$work/alone/run' && stty -a > before.txt; env TERM=tmux-256color PATH=/usr/bin:/bin '$work/alone/bin/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"
to_maps_menu
key Enter
wait_for " Press any key to continue " 5
key Space
wait_for "The map viewer could not be shown:" 5
screen | tr -d '\n║│ ' | grep -qF "chartxwasnotfoundin$(echo "$work/alone/bin" | tr -d ' ')noronPATH" ||
  fail "the window does not say why"
key x
wait_for "◄ MAIN MENU ►" 5
screen | grep -qF "could not be shown" && fail "the window is still shown on the main menu"
key Escape
wait_for "END  PROGRAM" 5
wait_for_exit "$work/alone/run" 15
[ "$(exit_status "$work/alone/run")" = 0 ] || fail "exit status $(exit_status "$work/alone/run")"
[ -s "$work/alone/run/stderr.txt" ] && fail "standard error: $(cat "$work/alone/run/stderr.txt")"
echo "ok: without the viewer a window says so, and the program goes on"
