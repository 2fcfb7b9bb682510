#!/bin/sh
# The real program in a real terminal (tmux, 80x25): start-up, the main menu,
# Esc, the closing screen, and the terminal given back as it was; and a run
# without a data file.
set -u
build=$1
sock="talvo-session-$$"
work=$(mktemp -d)
export LC_ALL=C.UTF-8
export TMUX_TMPDIR="$work"  # the server's socket goes with the work folder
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
# start_talvo SESSION DIR: runs talvo in DIR under a shell that records the
# terminal modes before and after it, and its exit status.
start_talvo() {
  tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s "$1" \
    "cd '$2' && stty -a > before.txt; env TERM=tmux-256color '$build/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"
}
# wait_for_exit DIR SECONDS: until talvo in DIR has ended and the modes are recorded.
wait_for_exit() {
  n=0
  while [ ! -s "$1/status.txt" ]; do
    n=$((n + 1))
    [ "$n" -gt $(($2 * 10)) ] && fail "talvo in $1 did not end within $2 s"
    sleep 0.1
  done
  sleep 0.3
  cmp -s "$1/before.txt" "$1/after.txt" || fail "terminal settings changed: $(diff "$1/before.txt" "$1/after.txt")"
}

mkdir "$work/run" "$work/empty"
cp "$build/TALVO.DAT" "$work/run/" || fail "no TALVO.DAT in $build"
start_talvo t "$work/run"

wait_for "TALVO v1.2" 10
wait_for "ONE MOMENT" 10
wait_for "FINISHED" 10
wait_for "◄ MAIN MENU ►" 10
screen | grep -qF "Use ↑ and ↓ keys to select and press <Enter>" || fail "main menu key hints missing"
screen | grep -qF "│  General Display      │" || fail "main menu entries missing"

tmux -L "$sock" send-keys -t t Escape
wait_for "END  PROGRAM" 5
screen | grep -qF "Thank you for using TALVO v1.2" || fail "closing screen text missing"

wait_for_exit "$work/run" 15
[ "$(cat "$work/run/status.txt")" = 0 ] || fail "exit status $(cat "$work/run/status.txt"), stderr: $(cat "$work/run/stderr.txt")"
screen | grep -qF "END  PROGRAM" && fail "the program's screen is still shown after it ended"
echo "ok: start-up, main menu, closing screen, terminal restored"

# Without a data file the run stops at once: status 1, the error on stderr.
start_talvo e "$work/empty"
wait_for_exit "$work/empty" 10
[ "$(cat "$work/empty/status.txt")" = 1 ] || fail "exit status $(cat "$work/empty/status.txt") without TALVO.DAT"
# The build folder's program also looks in share/talvo beside the folder above it.
grep -qxF "talvo: TALVO.DAT: cannot open: not in the current directory nor in $(dirname "$build")/share/talvo" \
  "$work/empty/stderr.txt" ||
  fail "stderr without TALVO.DAT: $(cat "$work/empty/stderr.txt")"
echo "ok: a missing TALVO.DAT ends the run with status 1 and the error on standard error"
