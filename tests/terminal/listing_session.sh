#!/bin/sh
# The real program in a real terminal (tmux, 80x25): General Display in
# frequency order, paging to the end and back with the edge notices, each
# help window opened and closed, and back out through the main menu.  Only
# the screens' fixed texts are looked for, so any station data will do.
set -u
build=$1
sock="talvo-listing-$$"
work=$(mktemp -d)
export LC_ALL=C.UTF-8
export TMUX_TMPDIR="$work"
unset TMUX
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tmux -L "$sock" capture-pane -p -t t 2>/dev/null
  exit 1
}
screen() { tmux -L "$sock" capture-pane -p -t t; }
wait_for() {
  n=0
  while ! screen | grep -qF -- "$1"; do
    n=$((n + 1))
    [ "$n" -gt $(($2 * 10)) ] && fail "\"$1\" not seen within $2 s"
    sleep 0.1
  done
}
wait_gone() {
  n=0
  while screen | grep -qF -- "$1"; do
    n=$((n + 1))
    [ "$n" -gt $(($2 * 10)) ] && fail "\"$1\" still shown after $2 s"
    sleep 0.1
  done
}
key() { tmux -L "$sock" send-keys -t t "$@"; }
# The QRG column of the listing's first row (screen row 8).
first_qrg() { screen | sed -n 8p | cut -c44-52; }

mkdir "$work/run"
cp "$build/TALVO.DAT" "$work/run/" || fail "no TALVO.DAT in $build"
cp "$build/TALVO.ADR" "$work/run/" 2>/dev/null
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s t \
  "cd '$work/run' && stty -a > before.txt; env TERM=tmux-256color '$build/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"

wait_for "◄ MAIN MENU ►" 20
key Enter
wait_for "◄ GENERAL DISPLAY MENU ►" 5
key Enter
wait_for "Listing sorted by FREQUENCY (QRG)" 5
wait_for "Press <Space> to go back to the Main Menu or <F1> for Help" 5
screen | grep -qF "║ Station                   │QTH │QRA   │QRG     │TX-time   │Pw │Rpm/IOC ║" ||
  fail "column header missing"
top=$(first_qrg)

key Home
wait_for "TOP Listing" 3
wait_gone "TOP Listing" 3
[ "$(first_qrg)" = "$top" ] || fail "Home on the first page moved it"

key End
wait_for "END Listing" 3
wait_gone "END Listing" 3
[ "$(first_qrg)" = "$top" ] && fail "End did not page"
key PageUp
sleep 0.5
screen | grep -qF "END Listing" && fail "a notice after PgUp from the end page"
key Home
wait_for "TOP Listing" 3
wait_gone "TOP Listing" 3
[ "$(first_qrg)" = "$top" ] || fail "Home did not go back to the first page"
echo "ok: paging with the TOP and END notices"

key F1
wait_for "◄ GENERAL DISPLAY HELP MENU ►" 3
wait_for "<Esc> = EXIT Help" 3
key F2
wait_for "This listing shows information about all Facsimile Weather stations" 3
wait_for "in FREQUENCY (QRG) order." 3
key F3
wait_for "STATION ABBREVIATIONS:" 3
wait_for "USCG   =  United States Coast Guard" 3
key F4
wait_for "I(nternational) T(elecommunications) U(nion) COUNTRY (QTH) List:" 3
wait_for "UZB = Uzbekistan" 3
key Escape
wait_for "Press <Space> to go back to the Main Menu or <F1> for Help" 3
wait_gone "COUNTRY (QTH) List:" 3
[ "$(first_qrg)" = "$top" ] || fail "the listing changed under the help windows"
echo "ok: each help window opened, Esc back to the listing"

key Space
wait_for "◄ MAIN MENU ►" 5
key Escape
wait_for "END  PROGRAM" 5
n=0
while [ ! -s "$work/run/status.txt" ]; do
  n=$((n + 1))
  [ "$n" -gt 150 ] && fail "talvo did not end"
  sleep 0.1
done
sleep 0.3
[ "$(cat "$work/run/status.txt")" = 0 ] || fail "exit status $(cat "$work/run/status.txt")"
cmp -s "$work/run/before.txt" "$work/run/after.txt" || fail "terminal settings changed"
echo "ok: back out through the main menu, terminal restored"
