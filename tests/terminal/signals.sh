# The terminal is always given back as it was: after SIGTERM, SIGINT (Ctrl-C)
# and SIGHUP the probe ends with 128 + the signal, the terminal modes are
# those from before, the alternate screen is left, the cursor shown and what
# went to standard error meanwhile is shown.  Ctrl-Z gives the terminal back
# while stopped and takes it again, repainted, on resume.  An idle program
# uses no measurable processor time.
. "$2/tests/terminal/session.inc"

STDERR_TO_PANE=1
glyphs="☺►◄↑↓▲▼ ╔═╗║╚╝ ░▒▓█ öÄß"

# given_back SESSION STATUS WHAT
given_back() {
  check "$3: exit status $2" wait_for 50 status_is "$1" "$2"
  check "$3: terminal modes as before" modes_restored "$1"
  check "$3: alternate screen left" pane_is "$1" '#{alternate_on}' 0
  check "$3: cursor shown" pane_is "$1" '#{cursor_flag}' 1
  check "$3: held standard error shown" pane_shows "$1" "probe: written while the screen was owned"
}

start_probe term 80 25 || fail "the probe did not start"
kill -TERM "$(pid_of term)"
given_back term 143 SIGTERM

start_probe int 80 25 || fail "the probe did not start"
tm send-keys -t int C-c
given_back int 130 Ctrl-C

start_probe hup 80 25 || fail "the probe did not start"
kill -HUP "$(pid_of hup)"
given_back hup 129 SIGHUP

start_probe normal 80 25 || fail "the probe did not start"
tm send-keys -t normal q
given_back normal 0 "normal end"
check "normal end: output after the console" pane_shows normal "probe done"

# Idle: no busy waiting.  Processor time in clock ticks over two seconds.
start_probe idle 80 25 || fail "the probe did not start"
pid=$(pid_of idle)
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu)
sleep 2
after=$(cpu)
used=$((after - before))
check "idle: $used of $(getconf CLK_TCK) ticks a second used over 2 s (at most 10)" [ "$used" -le 10 ]
tm send-keys -t idle q

# Ctrl-Z: stopped with the terminal given back; repainted on resume.
JOB_CONTROL=1 start_probe stop 80 25 || fail "the probe did not start"
pid=$(pid_of stop)
stopped() { ps -o stat= -p "$pid" | grep -q '^T'; }
shell_has_it() { grep -q stopped "$work/stop/events" 2>/dev/null; }
tm send-keys -t stop C-z
check "Ctrl-Z: stopped" wait_for 50 stopped
check "Ctrl-Z: the shell has the terminal" wait_for 50 shell_has_it
check "Ctrl-Z: alternate screen left" pane_is stop '#{alternate_on}' 0
check "Ctrl-Z: cursor shown" pane_is stop '#{cursor_flag}' 1
check "Ctrl-Z: held standard error shown" pane_shows stop "probe: written while the screen was owned"
tm send-keys -t stop Enter
check "resumed: running" wait_for 30 eval '! stopped'
check "resumed: alternate screen again" wait_for 30 pane_is stop '#{alternate_on}' 1
check "resumed: repainted" wait_for 30 row_is stop 1 "$glyphs"
check "resumed: cursor hidden again" pane_is stop '#{cursor_flag}' 0
tm send-keys -t stop x
check "resumed: keys read" wait_for 30 has_line stop "key 78"
tm send-keys -t stop q
given_back stop 0 "after Ctrl-Z"

# Without job control (no shell can continue it) Ctrl-Z must not stop it.
start_probe orphan 80 25 || fail "the probe did not start"
tm send-keys -t orphan C-z
sleep 0.3
tm send-keys -t orphan x
check "Ctrl-Z with no job control: still running" wait_for 30 has_line orphan "key 78"
check "Ctrl-Z with no job control: the picture is back" wait_for 30 row_is orphan 1 "$glyphs"
tm send-keys -t orphan q
check "Ctrl-Z with no job control: ends normally" wait_for 50 status_is orphan 0

finish
