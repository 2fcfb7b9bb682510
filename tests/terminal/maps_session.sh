#!/bin/sh
# Sample Weather Maps in the real program (tmux, 80x25): the main menu, the
# maps menu, an entry, the explanation, the map viewer beside talvo, a key,
# and back on the main menu; then the program ends with the terminal as it
# was. Nothing here depends on which stations the data file holds.
set -u
build=$1
sock="maps-session-$$"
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
# wait_for TEXT SECONDS: until the screen shows TEXT.
wait_for() {
  n=0
  while ! screen | grep -qF -- "$1"; do
    n=$((n + 1))
    [ "$n" -gt $(($2 * 10)) ] && fail "\"$1\" not seen within $2 s"
    sleep 0.1
  done
}
key() {
  tmux -L "$sock" send-keys -t t "$1"
  sleep 0.15
}

mkdir "$work/run"
cp "$build/TALVO.DAT" "$work/run/" || fail "no TALVO.DAT in $build"
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s t \
  "cd '$work/run' && stty -a > before.txt; env TERM=tmux-256color '$build/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"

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
n=0
while [ ! -s "$work/run/status.txt" ]; do
  n=$((n + 1))
  [ "$n" -gt 150 ] && fail "talvo did not end"
  sleep 0.1
done
sleep 0.3
[ "$(cat "$work/run/status.txt")" = 0 ] || fail "exit status $(cat "$work/run/status.txt"): $(cat "$work/run/stderr.txt")"
cmp -s "$work/run/before.txt" "$work/run/after.txt" || fail "terminal settings changed"
echo "ok: the program ends afterwards with the terminal as it was"
