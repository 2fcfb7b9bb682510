# talvo now --watch in a real terminal (tmux): the board at 80x25 and at
# 120x40, its clock (started by --at) across a minute boundary, selection,
# Enter tuning a real rigctld (Hamlib's dummy rig) read back with rigctl, no
# daemon, resize, Ctrl-Z and fg, SIGTERM and q; the terminal given back as
# it was each time.  A capture whose pipeline ignores SIGTERM is ended whole
# when talvo is ended by SIGTERM and by SIGKILL.
. "$2/tests/terminal/session.inc"

build=$(cd "$build" && pwd)
talvo=$build/talvo
[ -x "$talvo" ] || { echo "no talvo at $talvo"; exit 1; }
for tool in rigctld rigctl python3; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is missing (tools/ensure-deps test installs it)"; exit 1; }
done

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
rigctld -m 1 -T 127.0.0.1 -t "$port" >"$work/rigctld.log" 2>&1 &
rig_pid=$!
stop_rig() { kill "$rig_pid" 2>/dev/null; wait "$rig_pid" 2>/dev/null; cleanup; }
trap stop_rig EXIT
no_port=$(free_port)

# start_board SESSION WIDTH HEIGHT AT [VARIABLE=VALUE...]: the board (with
# NOW_ARGS, if set, after its options) in a
# folder of its own with the build's data, under a shell that records the
# terminal modes before and after and the exit status; with JOB_CONTROL set
# as a job the shell continues with fg after a line typed into the pane.
start_board() {
  session=$1 width=$2 height=$3 at=$4
  shift 4
  dir=$work/$session
  mkdir -p "$dir/run"
  cp "$build/TALVO.DAT" "$build/TALVO.FRQ" "$dir/run/"
  run="env TERM=tmux-256color $* '$talvo' now --watch --at $at ${NOW_ARGS:-} 2>'$dir/stderr'"
  if [ -n "${JOB_CONTROL:-}" ]; then
    cat >"$dir/run.sh" <<SCRIPT
set -m
trap : INT
cd '$dir/run'
stty -a >'$dir/stty.before'
$run
status=\$?
while [ \$status -eq 148 ]; do
  stty -a >'$dir/stty.stopped'
  echo stopped >>'$dir/events'
  read resume
  fg >/dev/null
  status=\$?
done
stty -a >'$dir/stty.after'
echo \$status >'$dir/status'
exec sleep 600
SCRIPT
  else
    cat >"$dir/run.sh" <<SCRIPT
trap : INT TSTP
cd '$dir/run'
stty -a >'$dir/stty.before'
$run
status=\$?
stty -a >'$dir/stty.after'
echo \$status >'$dir/status'
exec sleep 600
SCRIPT
  fi
  tm new-session -d -s "$session" -x "$width" -y "$height" "sh '$dir/run.sh'"
}

board_pid() { ps -o pid= --ppid "$(pane "$1" '#{pane_pid}')" | awk '$1 ~ /^[0-9]+$/ { print $1; exit }'; }
screen_of() { tm capture-pane -p -t "$1"; }
same_screen() { [ "$(screen_of "$1")" = "$2" ]; }
given_back() {
  check "$3: exit status $2" wait_for 100 status_is "$1" "$2"
  check "$3: terminal modes as before" modes_restored "$1"
  check "$3: alternate screen left" pane_is "$1" '#{alternate_on}' 0
  check "$3: cursor shown" pane_is "$1" '#{cursor_flag}' 1
}
# The dial kHz of the selected broadcast, as Hz.
dial_hz() { screen_of "$1" | sed -n 's/.*kHz: dial \([0-9.]*\) kHz.*/\1/p' | awk '{ printf "%d\n", $1 * 1000 + 0.5 }'; }
# The detail line: its row moves up when a long message takes a row more.
detail() { screen_of "$1" | grep "kHz: dial" | head -n 1; }

# The capture: both sides of a pipe ignore SIGTERM; its process group noted.
cat >"$work/capture.sh" <<'SCRIPT'
ps -o pgid= -p $$ | tr -d ' ' >pgid.tmp && mv pgid.tmp pgid
(trap '' TERM; exec sleep 600) | (trap '' TERM; exec sleep 601)
SCRIPT
start_board tune 80 25 2026-12-21T10:29:57Z TALVO_RIG=127.0.0.1:$port
start_board nodaemon 80 25 2026-12-21T06:00Z TALVO_RIG=127.0.0.1:$no_port
NOW_ARGS="--within 600" start_board big 120 40 2026-12-21T12:00Z
start_board term 80 25 2026-12-21T12:00Z
start_board resize 80 25 2026-12-21T18:00Z
JOB_CONTROL=1 start_board stop 80 25 2026-12-21T00:00Z
start_board capterm 80 25 2026-12-21T10:31Z "TALVO_CAPTURE='sh $work/capture.sh'"
start_board capkill 80 25 2026-12-21T10:31Z "TALVO_CAPTURE='sh $work/capture.sh'"

# The clock: started at 10:29:57, the board turns to 10:30 by itself.
check "board: drawn at 10:29" wait_for 100 pane_shows tune "UTC 2026-12-21T10:29Z"
check "board: the frame and key line" pane_shows tune "Enter tune the radio"
check "board: the radio line says where the rig is" wait_for 30 pane_shows tune "Radio: rigctld at 127.0.0.1:$port: "
check "board: at the minute boundary, 10:30 without a key" wait_for 60 pane_shows tune "UTC 2026-12-21T10:30Z"
check "board: Cape Naval's 10:30 SFC ANAL is next, 0 minutes to go" pane_shows tune "next 10:30   +0 Cape Naval"
first=$(detail tune)
type_keys tune Down
check "board: Down selects the next broadcast" wait_for 30 eval '[ "$(detail tune)" != "$first" ]'
type_keys tune Right
want=$(dial_hz tune)
type_keys tune Enter
check "tune: the radio line says so" wait_for 50 pane_shows tune "Radio: tuned 127.0.0.1:$port to"
check "tune: rigctl reads back the dial frequency ($want Hz)" \
  [ "$(rigctl -m 2 -r 127.0.0.1:$port f)" = "$want" ]
check "tune: rigctl reads back USB" [ "$(rigctl -m 2 -r 127.0.0.1:$port m | head -n 1)" = "USB" ]
type_keys tune q
given_back tune 0 "q"

# No daemon: a message at once, and the board goes on.
check "no daemon: board" wait_for 100 pane_shows nodaemon "UTC 2026-12-21T06:00Z"
check "no daemon: said at the start" wait_for 30 pane_shows nodaemon "Radio: no rigctld answers at 127.0.0.1:$no_port"
type_keys nodaemon Enter
check "no daemon: and after Enter" wait_for 30 pane_shows nodaemon "Radio: no rigctld answers at 127.0.0.1:$no_port"
before=$(detail nodaemon)
type_keys nodaemon Down
check "no daemon: the board still takes keys" wait_for 30 eval '[ "$(detail nodaemon)" != "$before" ]'
type_keys nodaemon Escape
given_back nodaemon 0 "Esc after no daemon"

# 120x40: the board takes the whole terminal, its list the rows it has.
check "120x40: board" wait_for 100 pane_shows big "UTC 2026-12-21T12:00Z"
check "120x40: row 39 is the key line's bottom frame" eval 'row big 39 | grep -q "╚═"'
check "120x40: the clock at the right, past column 80" eval 'row big 2 | grep -q "^.\{90,\}UTC 2026-12-21T12:00Z"'
check "120x40: more than 12 rows of broadcasts" eval 'row big 25 | grep -q "next "'
type_keys big q
given_back big 0 "q at 120x40"

# SIGTERM.
check "SIGTERM: board" wait_for 100 pane_shows term "UTC 2026-12-21T12:00Z"
kill -TERM "$(board_pid term)"
given_back term 143 "SIGTERM"

# A capture running (the first row is on the air), then talvo ended: its
# whole group goes, though both sides of its pipe ignore SIGTERM.
group_left() { [ -n "$(ps -eo pgid= | awk -v g="$1" '$1 == g')" ]; }
group_gone() { ! group_left "$1"; }
for how in TERM KILL; do
  session=cap$(echo $how | tr 'A-Z' 'a-z')
  check "capture, SIG$how: board" wait_for 100 pane_shows $session "UTC 2026-12-21T10:31Z"
  type_keys $session a
  check "capture, SIG$how: started" wait_for 50 test -s "$work/$session/run/pgid"
  group=$(cat "$work/$session/run/pgid")
  check "capture, SIG$how: its pipeline runs" wait_for 50 eval '[ "$(ps -eo pgid= | awk -v g="$group" '"'"'$1 == g'"'"' | wc -l)" -ge 3 ]'
  kill -$how "$(board_pid $session)"
  check "capture, SIG$how: the whole group ended" wait_for 60 group_gone "$group"
done
given_back capterm 143 "SIGTERM with a capture"

# Resize: the notice below 80x25, the board as it was afterwards.
check "resize: board" wait_for 100 pane_shows resize "UTC 2026-12-21T18:00Z"
sleep 0.3
shown=$(screen_of resize)
tm resize-window -t resize -x 60 -y 20
check "resize: the notice below 80x25" wait_for 50 pane_shows resize "This one has 60 columns and 20 rows."
tm resize-window -t resize -x 80 -y 25
check "resize: the board repainted as it was" wait_for 50 same_screen resize "$shown"
tm resize-window -t resize -x 120 -y 40
check "resize: the board grows to 120x40 at once" wait_for 50 eval 'row resize 39 | grep -q "╚═"'
tm resize-window -t resize -x 80 -y 25  # as it started, for the modes compared at the end
check "resize: and back to 80x25" wait_for 50 eval 'row resize 24 | grep -q "╚═"'
type_keys resize q
given_back resize 0 "q after resizing"

# Ctrl-Z and fg.
check "Ctrl-Z: board" wait_for 100 pane_shows stop "UTC 2026-12-21T00:00Z"
sleep 0.3
shown=$(screen_of stop)
tm send-keys -t stop C-z
stop_seen() { grep -q stopped "$work/stop/events" 2>/dev/null; }
check "Ctrl-Z: the shell has the terminal" wait_for 50 stop_seen
check "Ctrl-Z: terminal modes as before" diff "$work/stop/stty.before" "$work/stop/stty.stopped"
check "Ctrl-Z: alternate screen left" pane_is stop '#{alternate_on}' 0
tm send-keys -t stop Enter
check "fg: alternate screen again" wait_for 50 pane_is stop '#{alternate_on}' 1
check "fg: the board repainted" wait_for 50 same_screen stop "$shown"
type_keys stop q
given_back stop 0 "q after Ctrl-Z and fg"

finish
