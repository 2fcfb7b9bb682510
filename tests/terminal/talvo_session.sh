#!/bin/sh
# The real program in a real terminal (tmux, 80x25): start-up, the main menu,
# Esc, the closing screen, and the terminal given back as it was.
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

cp "$build/TALVO.DAT" "$work/" || fail "no TALVO.DAT in $build"
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s t \
  "cd '$work' && stty -a > before.txt; env TERM=tmux-256color '$build/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"

wait_for "TALVO v1.2" 10
wait_for "ONE MOMENT" 10
wait_for "FINISHED" 10
wait_for "◄ MAIN MENU ►" 10
screen | grep -qF "Use ↑ and ↓ keys to select and press <Enter>" || fail "main menu key hints missing"
screen | grep -qF "│  General Display      │" || fail "main menu entries missing"

tmux -L "$sock" send-keys -t t Escape
wait_for "END  PROGRAM" 5
screen | grep -qF "Thank you for using TALVO v1.2" || fail "closing screen text missing"

n=0
while [ ! -s "$work/status.txt" ]; do
  n=$((n + 1))
  [ "$n" -gt 150 ] && fail "talvo did not end within 15 s of the closing screen"
  sleep 0.1
done
[ "$(cat "$work/status.txt")" = 0 ] || fail "exit status $(cat "$work/status.txt"), stderr: $(cat "$work/stderr.txt")"
sleep 0.3
cmp -s "$work/before.txt" "$work/after.txt" || fail "terminal settings changed: $(diff "$work/before.txt" "$work/after.txt")"
screen | grep -qF "END  PROGRAM" && fail "the program's screen is still shown after it ended"
echo "ok: start-up, main menu, closing screen, terminal restored"

# Without a data file the run stops at once: status 1, the error on stderr.
mkdir "$work/empty"
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s e \
  "cd '$work/empty' && stty -a > before.txt; env TERM=tmux-256color '$build/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"
n=0
while [ ! -s "$work/empty/status.txt" ]; do
  n=$((n + 1))
  [ "$n" -gt 100 ] && fail "talvo without TALVO.DAT did not end within 10 s"
  sleep 0.1
done
sleep 0.3
[ "$(cat "$work/empty/status.txt")" = 1 ] || fail "exit status $(cat "$work/empty/status.txt") without TALVO.DAT"
grep -q "^talvo: TALVO.DAT: cannot open: No such file or directory" "$work/empty/stderr.txt" ||
  fail "stderr without TALVO.DAT: $(cat "$work/empty/stderr.txt")"
cmp -s "$work/empty/before.txt" "$work/empty/after.txt" || fail "terminal settings changed after the fatal error"
echo "ok: a missing TALVO.DAT ends the run with status 1 and the error on standard error"
