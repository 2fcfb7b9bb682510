#!/bin/sh
# The map viewer as its users run it: the options, the PNG file, and in a
# real terminal (tmux, which has no sixels) the chart in braille until any
# key, or a signal, gives the terminal back as it was.
. "$2/tests/terminal/talvo.inc"
chartx=$build/chartx
session=none

"$chartx" --help > "$work/help" || fail "--help exit status $?"
grep -q "^usage: chartx " "$work/help" || fail "--help: $(cat "$work/help")"
"$chartx" --version > "$work/version" || fail "--version exit status $?"
grep -q "^chartx ." "$work/version" || fail "--version: $(cat "$work/version")"
"$chartx" --colour 2> "$work/usage" >/dev/null
[ $? = 2 ] || fail "an unknown option is not a usage error"
grep -q "^usage: chartx " "$work/usage" || fail "no usage on standard error"
"$chartx" --png 2>/dev/null
[ $? = 2 ] || fail "--png without a file is not a usage error"
"$chartx" < /dev/null > /dev/null 2> "$work/tty"
[ $? = 1 ] && grep -q "must be a terminal" "$work/tty" || fail "without a terminal: $(cat "$work/tty")"
echo "ok: --help, --version, usage errors, no terminal"

"$chartx" --png "$work/chart.png" || fail "--png exit status $?"
[ "$(head -c 8 "$work/chart.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG signature"
# IHDR: width 1600 (00000640), height 1120 (00000460), one bit grey.
[ "$(head -c 25 "$work/chart.png" | tail -c 13 | od -An -tx1 | tr -d ' \n')" = 49484452000006400000046001 ] ||
  fail "IHDR: $(head -c 26 "$work/chart.png" | od -An -tx1)"
"$chartx" --png "$work/no/such/dir/chart.png" 2> "$work/pngerr"
[ $? = 1 ] && grep -q "no/such/dir/chart.png: cannot write" "$work/pngerr" || fail "unwritable PNG: $(cat "$work/pngerr")"
echo "ok: --png writes a 1600 x 1120 PNG, an unwritable file is reported"

# view SESSION: chartx in a 100x30 terminal under a shell that records the
# modes before and after, and its exit status.
view() {
  session=$1
  mkdir "$work/$1"
  tmux -L "$sock" -u -f /dev/null new-session -d -x 100 -y 30 -s "$1" \
    "cd '$work/$1' && stty -a > before.txt; echo before-chartx; sh -c 'echo \$\$ > pid; exec env TERM=tmux-256color \"$chartx\"'; echo \$? > status.txt; stty -a > after.txt; sleep 30"
  await_chart
}
# The chart's bottom frame: a row of braille dots.
await_chart() { wait_for "⣀⣀⣀⣀⣀⣀⣀⣀" 5; }
# view_job SESSION: the same, but chartx a job of a shell with job control,
# which brings it back with fg after a line typed while it is stopped.
view_job() {
  session=$1
  mkdir "$work/$1"
  cat > "$work/$1/run.sh" <<SCRIPT
cd '$work/$1'
set -m
stty -a > before.txt
echo before-chartx
sh -c 'echo \$\$ > pid; exec env TERM=tmux-256color "$chartx"'
status=\$?
while [ \$status -eq 148 ]; do
  stty -a > stopped.txt
  echo stopped >> events
  read resume
  fg > /dev/null
  status=\$?
done
echo \$status > status.txt
stty -a > after.txt
sleep 30
SCRIPT
  tmux -L "$sock" -u -f /dev/null new-session -d -x 100 -y 30 -s "$1" "sh '$work/$1/run.sh'"
  await_chart
}
ended() {
  wait_file "$work/$session/status.txt" 5 "chartx did not end"
  sleep 0.2
  [ "$(cat "$work/$session/status.txt")" = "$1" ] || fail "exit status $(cat "$work/$session/status.txt"), not $1"
  cmp -s "$work/$session/before.txt" "$work/$session/after.txt" || fail "terminal modes changed"
  [ "$(tmux -L "$sock" display -p -t "$session" '#{alternate_on}#{cursor_flag}')" = 01 ] ||
    fail "alternate screen not left or cursor hidden"
  screen | grep -q "before-chartx" || fail "the shell's screen did not come back"
  screen | grep -q "⣀⣀⣀⣀" && fail "the chart is still shown"
}

view key
[ "$(tmux -L "$sock" display -p -t key '#{alternate_on}#{cursor_flag}')" = 10 ] || fail "chart not on the alternate screen with the cursor hidden"
sleep 0.6  # past the wait for the terminal's answer: a key now is a key
tmux -L "$sock" send-keys -t key Up
ended 0
echo "ok: the chart in braille on the alternate screen; an arrow key ends it and the terminal is as it was"

view signal
kill -TERM "$(cat "$work/signal/pid")"
ended 143
echo "ok: SIGTERM gives the terminal back too"

view_job stop
sleep 0.6
tmux -L "$sock" send-keys -t stop C-z
n=0
while [ ! -s "$work/stop/events" ]; do
  n=$((n + 1))
  [ "$n" -gt 50 ] && fail "Ctrl-Z did not stop chartx"
  sleep 0.1
done
sleep 0.2
cmp -s "$work/stop/before.txt" "$work/stop/stopped.txt" || fail "stopped: terminal modes not given back"
[ "$(tmux -L "$sock" display -p -t stop '#{alternate_on}#{cursor_flag}')" = 01 ] ||
  fail "stopped: alternate screen not left or cursor hidden"
screen | grep -q "before-chartx" || fail "stopped: the shell's screen did not come back"
tmux -L "$sock" send-keys -t stop Enter
await_chart
[ "$(tmux -L "$sock" display -p -t stop '#{alternate_on}#{cursor_flag}')" = 10 ] ||
  fail "resumed: chart not on the alternate screen with the cursor hidden"
tmux -L "$sock" send-keys -t stop x  # no Enter: raw mode again
ended 0
echo "ok: Ctrl-Z gives the terminal back while stopped; fg draws the chart again in raw mode"

# A chart from a PNG file: the sample's own PNG, shown in the terminal's
# character art (tmux has no pictures), centred in its proportions.
"$chartx" "$work/missing.png" < /dev/null > /dev/null 2> "$work/fileerr"
[ $? = 1 ] && grep -q "^chartx: $work/missing.png: cannot open: No such file or directory" "$work/fileerr" ||
  fail "missing file: $(cat "$work/fileerr")"
"$chartx" "$work/help" 2> "$work/fileerr" > /dev/null
[ $? = 1 ] && grep -q "help: not a PNG file" "$work/fileerr" || fail "not a PNG: $(cat "$work/fileerr")"
"$chartx" --picture=photo "$work/chart.png" 2> "$work/usage" > /dev/null
[ $? = 2 ] && grep -q "unknown picture kind 'photo'" "$work/usage" || fail "--picture=photo: $(cat "$work/usage")"
"$chartx" "$work/chart.png" "$work/chart.png" 2> /dev/null > /dev/null
[ $? = 2 ] || fail "two files are not a usage error"
# A FIFO or a device is said for what it is, at once, never waited on or read.
mkfifo "$work/fifo.png"
ln -s /dev/zero "$work/zero.png"
for special in "fifo.png:a FIFO (named pipe)" "zero.png:a character device"; do
  timeout 10 "$chartx" "$work/${special%%:*}" < /dev/null > /dev/null 2> "$work/fileerr"
  [ $? = 1 ] && grep -q "^chartx: $work/${special%%:*}: cannot open: it is ${special#*:}, not a regular file" \
    "$work/fileerr" || fail "${special%%:*}: $(cat "$work/fileerr")"
done
echo "ok: a missing file, a file that is no PNG, a FIFO, a device, an unknown picture kind, two files"

# view_file SESSION COLUMNS ROWS ARGS...: chartx ARGS in a terminal of that size
# (the modes recorded without the size, which a resize changes).
view_file() {
  session=$1 columns=$2 rows=$3
  shift 3
  mkdir "$work/$session"
  tmux -L "$sock" -u -f /dev/null new-session -d -x "$columns" -y "$rows" -s "$session" \
    "cd '$work/$session' && stty -g > before.txt; echo before-chartx; env TERM=tmux-256color \"$chartx\" $*; echo \$? > status.txt; stty -g > after.txt; sleep 30"
}
# picture_shape: the rows that hold braille cells, and the widest of them
# with its first column (0-based), e.g. "25 71 4".
picture_shape() {
  screen | python3 -c '
import sys
rows = [line.rstrip("\n") for line in sys.stdin]
cells = [(i, line) for i, line in enumerate(rows) if any(0x2800 <= ord(c) <= 0x28FF for c in line)]
widest = max((len(line.strip()) for _, line in cells), default=0)
first = min((len(line) - len(line.lstrip()) for _, line in cells), default=-1)
print(len(cells), widest, first)'
}
await_shape() {
  n=0
  while [ "$(picture_shape)" != "$1" ]; do
    n=$((n + 1))
    [ "$n" -gt 50 ] && fail "picture shape $(picture_shape), not $1"
    sleep 0.1
  done
}
# 1600 x 1120 in cells twice as tall as wide: 71 x 25 cells of 80 x 25, centred.
view_file file80 80 25 "'$work/chart.png'"
await_shape "25 71 4"
sleep 0.6
tmux -L "$sock" send-keys -t file80 q
ended 0
echo "ok: FILE.png at 80x25: 71 x 25 cells of libchafa's characters, centred; a key ends it and the terminal is as it was"

# 200 x 60: 171 x 60 cells from column 14; drawn again at 100 x 30 after a resize.
view_file file200 200 60 "'$work/chart.png'"
await_shape "60 171 14"
tmux -L "$sock" resize-window -t file200 -x 100 -y 30
await_shape "30 86 7"
tmux -L "$sock" send-keys -t file200 q
ended 0
echo "ok: FILE.png at 200x60, and at 100x30 after a resize"
