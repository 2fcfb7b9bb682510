#!/bin/sh
# The real program in tmux: Station Information browsed, one station printed
# with F10 into the file TALVO_PRINTER names, and back to the main menu.  It
# looks only for the screens' fixed texts, whatever the station data hold.
. "$2/tests/terminal/talvo.inc"

run=$work/run
start_talvo "$run" TALVO_PRINTER="'$run/printout.prn'"
wait_for "◄ MAIN MENU ►" 15
keys Down Down Enter
wait_for "TRANSMISSIONS" 5
wait_for "ADDRESS:" 5
wait_for "<F10> = Print station data" 5
echo "ok: the station screen"

# Browse: the highlight moves and the detail area follows; the screen stays.
keys Down
sleep 0.3
keys Down
sleep 0.3
keys PageDown
sleep 0.5
keys Up
sleep 0.3
screen | grep -qF "TRANSMISSIONS" || fail "the station screen is gone after browsing"
screen | grep -qF "ADDRESS:" || fail "the address window is gone after browsing"
echo "ok: browsing"

keys F10
wait_for "READY FOR USE;" 5
screen | grep -qF "EXIT" || fail "the dialog opened by F10 lacks its F10 wording"
keys Space
wait_for "◄ MAIN MENU ►" 10
echo "ok: F10 and Space printed and went back to the main menu"

n=0
while [ ! -s "$run/printout.prn" ]; do
  n=$((n + 1))
  [ "$n" -gt 50 ] && fail "no printout in TALVO_PRINTER's file; stderr: $(cat "$run/stderr.txt")"
  sleep 0.1
done
grep -qF "   Station Info" "$run/printout.prn" || fail "the printout lacks its header"
grep -qF "   ADDRESS: " "$run/printout.prn" || fail "the printout lacks the address"
[ "$(tr -cd '\f' < "$run/printout.prn" | wc -c)" -eq 1 ] || fail "the one-station printout is not one page"
echo "ok: the printout of one station, with its address, on one page"

keys Escape
wait_for "END  PROGRAM" 5
wait_for_exit "$run" 15
[ "$(exit_status "$run")" = 0 ] || fail "exit status $(exit_status "$run"), stderr: $(cat "$run/stderr.txt")"
echo "all passed"
