# Without a terminal on standard input and output, or on a terminal type it
# cannot drive, the console refuses to start: a clear message, exit status 1.
. "$2/tests/terminal/session.inc"

message="talvo: standard input and output must be a terminal"

"$probe" "$work/log" </dev/null >"$work/out" 2>"$work/err"
status=$?
check "neither a terminal: status 1" [ "$status" = 1 ]
check "neither a terminal: the message" [ "$(cat "$work/err")" = "$message" ]
check "neither a terminal: nothing ran" [ ! -e "$work/log" ]

# Input a terminal, output a file.
tm new-session -d -s redirected -x 80 -y 25 \
  "'$probe' '$work/log' >'$work/out2' 2>'$work/err2'; echo \$? >'$work/status2'; exec sleep 600"
wait_for 100 [ -s "$work/status2" ]
check "output redirected: status 1" [ "$(cat "$work/status2")" = 1 ]
check "output redirected: the message" [ "$(cat "$work/err2")" = "$message" ]
check "output redirected: nothing written to it" [ ! -s "$work/out2" ]

# Input from a file, output the terminal.
tm new-session -d -s fed -x 80 -y 25 \
  "'$probe' '$work/log' </dev/null 2>'$work/err3'; echo \$? >'$work/status3'; exec sleep 600"
wait_for 100 [ -s "$work/status3" ]
check "input redirected: status 1" [ "$(cat "$work/status3")" = 1 ]
check "input redirected: the message" [ "$(cat "$work/err3")" = "$message" ]

# A terminal type without a description.
tm new-session -d -s unknown -x 80 -y 25 \
  "TERM=no-such-terminal '$probe' '$work/log' 2>'$work/err4'; echo \$? >'$work/status4'; exec sleep 600"
wait_for 100 [ -s "$work/status4" ]
check "unknown terminal type: status 1" [ "$(cat "$work/status4")" = 1 ]
check "unknown terminal type: the message" [ "$(cat "$work/err4")" = "talvo: cannot drive the terminal (TERM=no-such-terminal)" ]
check "unknown terminal type: nothing ran" [ ! -e "$work/log" ]

# A terminal type without cursor addressing: refused before a byte is written.
tm new-session -d -s dumb -x 80 -y 25 \
  "stty -a >'$work/stty5.before'; TERM=dumb '$probe' '$work/log' 2>'$work/err5'; echo \$? >'$work/status5'; stty -a >'$work/stty5.after'; exec sleep 600"
wait_for 100 [ -s "$work/status5" ]
check "no cursor addressing: status 1" [ "$(cat "$work/status5")" = 1 ]
check "no cursor addressing: the message" [ "$(cat "$work/err5")" = "talvo: cannot drive the terminal (TERM=dumb): it has no cursor addressing (terminfo cup)" ]
check "no cursor addressing: nothing ran" [ ! -e "$work/log" ]
check "no cursor addressing: terminal modes as before" cmp -s "$work/stty5.before" "$work/stty5.after"
check "no cursor addressing: nothing on the screen" [ -z "$(tm capture-pane -p -t dumb | tr -d ' \n')" ]

finish
