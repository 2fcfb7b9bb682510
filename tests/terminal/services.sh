# The console's other services on the terminal: a command run through the
# shell (terminal given back meanwhile, the program's folder first on PATH,
# the screen repainted after), reading a text file, tones that last, and the
# fatal error.  The printer has printer.sh.
. "$2/tests/terminal/session.inc"

glyphs="☺►◄↑↓▲▼ ╔═╗║╚╝ ░▒▓█ öÄß"
probe_dir=$(cd "$(dirname "$probe")" && pwd -P)

# A command.
cat >"$work/command.sh" <<EOF
printenv PATH >'$work/path'
stty -a >'$work/stty.command'
echo "alternate screen: \$(tmux -L '$socket' display -p '#{alternate_on}')" >'$work/alternate'
EOF
start_probe command 80 25 "PROBE_COMMAND='sh $work/command.sh'" || fail "the probe did not start"
tm send-keys -t command c
check "command: ran" wait_for 50 has_line command "command done"
check "command: the program's folder first on PATH" [ "$(cut -d: -f1 "$work/path")" = "$probe_dir" ]
check "command: the rest of PATH kept" [ "$(cut -d: -f2- "$work/path")" = "$PATH" ]
check "command: ran outside the alternate screen" [ "$(cat "$work/alternate")" = "alternate screen: 0" ]
check "command: the shell's terminal modes" cmp -s "$work/stty.command" "$work/command/stty.before"
check "command: back on the alternate screen" pane_is command '#{alternate_on}' 1
check "command: repainted" wait_for 30 row_is command 1 "$glyphs"
check "command: cursor hidden again" pane_is command '#{cursor_flag}' 0
tm send-keys -t command x
check "command: keys read after it" wait_for 30 has_line command "key 78"
tm send-keys -t command q
check "command: ends normally" wait_for 50 status_is command 0
check "command: terminal modes as before" modes_restored command

# Reading a text file.
printf 'first line\r\nsecond\r\n' >"$work/text"
start_probe read 80 25 "PROBE_FILE='$work/text'" || fail "the probe did not start"
tm send-keys -t read r
check "file: the first line" wait_for 30 has_line read "read 66 69 72 73 74 20 6c 69 6e 65"
tm send-keys -t read q
start_probe unreadable 80 25 "PROBE_FILE=/nonexistent/file" || fail "the probe did not start"
tm send-keys -t unreadable r
check "file missing: exit status 1" wait_for 50 status_is unreadable 1
check "file missing: the reason" grep -qx "talvo: cannot open the file: No such file or directory" "$work/unreadable/stderr"

# Three tones of 9 ticks last at least 27 ticks; the tick hook runs once a tick.
start_probe tones 80 25 || fail "the probe did not start"
tm send-keys -t tones t
check "tones: logged" wait_for 50 grep -q '^tones took' "$work/tones/log"
took=$(sed -n 's/^tones took \([0-9]*\) ticks.*/\1/p' "$work/tones/log")
runs=$(sed -n 's/^tones took .*, hooks ran \([0-9]*\)$/\1/p' "$work/tones/log")
check "tones: $took ticks, at least 27" [ "${took:-0}" -ge 27 ]
check "tick hook: ran $runs times in $took ticks" [ "${runs:--1}" = "$took" ]

# WaitOrKey: the full time without a key; a key ends it early and stays pending.
waited() { sed -n 's/^waited \([0-9]*\) ticks$/\1/p' "$work/tones/log" | tail -n 1; }
tm send-keys -t tones 1
check "wait: logged" wait_for 50 grep -q '^waited' "$work/tones/log"
between() { [ "$1" -ge "$2" ] && [ "$1" -le "$3" ]; }
check "wait: 1 second is $(waited) ticks, 18 to 24" between "$(waited)" 18 24
tm send-keys -t tones w
sleep 0.3
tm send-keys -t tones y
check "wait: a key ends it" wait_for 30 has_line tones "key 79"
check "wait: $(waited) ticks, well short of 5 seconds" [ "$(waited)" -lt 40 ]
check "wait: the key was read after the wait" [ "$(grep -A1 '^key 77$' "$work/tones/log" | tail -n 1 | cut -c1-6)" = waited ]
tm send-keys -t tones q

# FatalError: the terminal given back, the message, status 1.
start_probe fatal 80 25 || fail "the probe did not start"
tm send-keys -t fatal f
check "fatal: exit status 1" wait_for 50 status_is fatal 1
check "fatal: held standard error first" grep -qx "probe: written while the screen was owned" "$work/fatal/stderr"
check "fatal: the message" [ "$(tail -n 1 "$work/fatal/stderr")" = "talvo: the probe was asked to fail" ]
check "fatal: terminal modes as before" modes_restored fatal
check "fatal: alternate screen left" pane_is fatal '#{alternate_on}' 0
check "fatal: cursor shown" pane_is fatal '#{cursor_flag}' 1

finish
