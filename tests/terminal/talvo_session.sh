#!/bin/sh
# The real program in a real terminal (tmux, 80x25): start-up, the main menu,
# Esc, the closing screen, and the terminal given back as it was; and a run
# without a data file.
. "$2/tests/terminal/talvo.inc"

start_talvo "$work/run"
wait_for "TALVO v1.2" 10
wait_for "ONE MOMENT" 10
wait_for "FINISHED" 10
wait_for "◄ MAIN MENU ►" 10
screen | grep -qF "Use ↑ and ↓ keys to select and press <Enter>" || fail "main menu key hints missing"
screen | grep -qF "│  General Display      │" || fail "main menu entries missing"

keys Escape
wait_for "END  PROGRAM" 5
screen | grep -qF "Thank you for using TALVO v1.2" || fail "closing screen text missing"

wait_for_exit "$work/run" 15
[ "$(exit_status "$work/run")" = 0 ] || fail "exit status $(exit_status "$work/run"), stderr: $(cat "$work/run/stderr.txt")"
screen | grep -qF "END  PROGRAM" && fail "the program's screen is still shown after it ended"
echo "ok: start-up, main menu, closing screen, terminal restored"

# Without a data file the run stops at once: status 1, the error on stderr.
# A second session: ending the first would take the tmux server with it.
session=e
mkdir "$work/empty"
tmux -L "$sock" -u -f /dev/null new-session -d -x 80 -y 25 -s e \
  "cd '$work/empty' && stty -a > before.txt; env XDG_DATA_HOME='$work/xdg' TERM=tmux-256color '$build/talvo' 2> stderr.txt; echo \$? > status.txt; stty -a > after.txt; sleep 60"
wait_for_exit "$work/empty" 10
[ "$(exit_status "$work/empty")" = 1 ] || fail "exit status $(exit_status "$work/empty") without TALVO.DAT"
# The build folder's program also looks in the user's data folder and in
# share/talvo beside the folder above it.
grep -qxF "talvo: TALVO.DAT: cannot open: not in the current directory nor in $work/xdg/talvo nor in $(dirname "$build")/share/talvo" \
  "$work/empty/stderr.txt" ||
  fail "stderr without TALVO.DAT: $(cat "$work/empty/stderr.txt")"
echo "ok: a missing TALVO.DAT ends the run with status 1 and the error on standard error"
