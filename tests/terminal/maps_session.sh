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

start_talvo "$work/run"
wait_for "◄ MAIN MENU ►" 20
# Sample Weather Maps is the fourth entry.
key Down
key Down
key Down
key Enter
wait_for "◄ SAMPLE MAPS MENU ►" 5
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
