#!/bin/sh
# The real program in tmux: Station Information browsed, one station printed
# with F10 into the file TALVO_PRINTER names, and back to the main menu.  It
# looks only for the screens' fixed texts, whatever the station data hold.
set -u
build=$1
sock="talvo-station-$$"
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
keys() { tmux -L "$sock" send-keys -t t "$@"; }
# wait_for TEXT SECONDS: until the screen shows TEXT.
wait_for() {
  n=0
  while ! screen | grep -qF -- "$1"; do
    n=$((n + 1))
    [ "$n" -gt $(($2 * 10)) ] && fail "\"$1\" not seen within $2 s"
    sleep 0.1
  done
}

run=$work/run
mkdir "$run"
cp "$build/TALVO.DAT" "$run/" || fail "no TALVO.DAT in $build"
cp "$build/TALVO.ADR" "$run/" 2>/dev/null  # without it the screen says so; the run is the same
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s t \
  "cd '$run' && env TERM=tmux-256color TALVO_PRINTER='$run/printout.prn' '$build/talvo' 2> stderr.txt; echo \$? > status.txt; sleep 60"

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
n=0
while [ ! -s "$run/status.txt" ]; do
  n=$((n + 1))
  [ "$n" -gt 150 ] && fail "talvo did not end"
  sleep 0.1
done
[ "$(cat "$run/status.txt")" = 0 ] || fail "exit status $(cat "$run/status.txt"), stderr: $(cat "$run/stderr.txt")"
echo "all passed"
