#!/bin/sh
# The map viewer in a real terminal: a PBM chart drawn in half blocks, a
# damaged or missing chart explained, any key back, the terminal as it was.
set -u
build=$1
sock="chartx-$$"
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
  tmux -L "$sock" capture-pane -p -t "$session" 2>/dev/null
  exit 1
}
screen() { tmux -L "$sock" capture-pane -p -t "$session"; }
wait_for() {
  n=0
  while ! screen | grep -qF -- "$1"; do
    n=$((n + 1))
    [ "$n" -gt 50 ] && fail "\"$1\" not seen"
    sleep 0.1
  done
}
# view SESSION CHART: runs chartx on CHART, recording modes and exit status.
view() {
  session=$1
  mkdir "$work/$1"
  tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s "$1" \
    "cd '$work/$1' && stty -a > before.txt; TALVO_CHART='$2' TERM=tmux-256color '$build/chartx'; echo \$? > status.txt; stty -a > after.txt; sleep 30"
}
ended() {
  n=0
  while [ ! -s "$work/$session/status.txt" ]; do
    n=$((n + 1))
    [ "$n" -gt 50 ] && fail "chartx did not end after a key"
    sleep 0.1
  done
  sleep 0.2
  [ "$(cat "$work/$session/status.txt")" = 0 ] || fail "exit status $(cat "$work/$session/status.txt")"
  cmp -s "$work/$session/before.txt" "$work/$session/after.txt" || fail "terminal modes changed"
}

# A 4x4 chart: the top row black, a diagonal, the rest white.
printf 'P1\n# test chart\n4 4\n1 1 1 1\n0 1 0 0\n0 0 1 0\n0 0 0 1\n' > "$work/chart.pbm"
view pbm "$work/chart.pbm"
wait_for "Press any key to go back"
screen | grep -qxF "                                      ▀█▀▀" || fail "top half-block row of the chart not drawn"
screen | grep -qxF "                                        ▀▄" || fail "bottom half-block row of the chart not drawn"
tmux -L "$sock" send-keys -t pbm Up
ended
echo "ok: a PBM chart is drawn in half blocks and any key (an arrow too) ends the viewer"

# Raw PGM: grey levels below half are black.
printf 'P5 2 2 255\n\000\377\377\000' > "$work/chart.pgm"
view pgm "$work/chart.pgm"
wait_for "Press any key to go back"
screen | grep -qxF "                                       ▀▄" || fail "PGM chart not drawn"
tmux -L "$sock" send-keys -t pgm x
ended
echo "ok: a raw PGM chart"

view missing "$work/none.pgm"
wait_for "No chart to show:"
wait_for "$work/none.pgm: No such file or directory"
tmux -L "$sock" send-keys -t missing Enter
ended
printf 'P5 2 x\n' > "$work/bad.pgm"
view bad "$work/bad.pgm"
wait_for "$work/bad.pgm: damaged or unsupported image header"
tmux -L "$sock" send-keys -t bad Space
ended
echo "ok: a missing or damaged chart is explained"
