# The real program on every way out of a real terminal (tmux, 80x25): the
# normal end, a fatal error (damaged, cut, empty, unreadable data files, a
# folder, a FIFO or a link to /dev/zero in its place), SIGINT (Ctrl-C), SIGTERM, SIGHUP and Ctrl-Z followed
# by fg.  After each the terminal modes are those from before the start, the
# alternate screen is left and the cursor shown; after fg the screen is
# repainted whole.  Shrinking the terminal below 80x25 and back during the
# listing repaints it as it was.  Only fixed screen texts are looked for, so
# any station data will do.
. "$2/tests/terminal/session.inc"

talvo=$build/talvo
data=$build/TALVO.DAT
[ -x "$talvo" ] || { echo "no talvo at $talvo"; exit 1; }
[ -f "$data" ] || { echo "no TALVO.DAT in $build"; exit 1; }
menu="◄ MAIN MENU ►"

# start_talvo SESSION [DATA FILE MAKER]: runs talvo in a folder of its own
# under a shell that records the terminal modes before and after, and its exit
# status.  Without job control the shell ignores the keys' signals, so only
# talvo gets them; with JOB_CONTROL set talvo is a job the shell continues
# with fg after a line typed into the pane, recording the modes meanwhile.
start_talvo() {
  session=$1
  dir=$work/$session
  mkdir -p "$dir/run"
  cp "$data" "$dir/run/TALVO.DAT"
  [ -n "${2:-}" ] && "$2" "$dir/run"
  if [ -n "${JOB_CONTROL:-}" ]; then
    cat >"$dir/run.sh" <<SCRIPT
set -m
trap : INT
cd '$dir/run'
stty -a >'$dir/stty.before'
$AS_USER env TERM=tmux-256color '${RUN_BIN:-$talvo}' 2>'$dir/stderr'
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
$AS_USER env TERM=tmux-256color '${RUN_BIN:-$talvo}' 2>'$dir/stderr'
status=\$?
stty -a >'$dir/stty.after'
echo \$status >'$dir/status'
exec sleep 600
SCRIPT
  fi
  tm new-session -d -s "$session" -x 80 -y 25 "sh '$dir/run.sh'"
}

talvo_pid() { ps -o pid= --ppid "$(pane "$1" '#{pane_pid}')" | awk '$1 ~ /^[0-9]+$/ { print $1; exit }'; }
shows_menu() { pane_shows "$1" "$menu"; }
screen_of() { tm capture-pane -p -t "$1"; }
stderr_has() { grep -qF -- "$2" "$work/$1/stderr"; }

# given_back SESSION STATUS WHAT
given_back() {
  check "$3: exit status $2" wait_for 150 status_is "$1" "$2"
  check "$3: terminal modes as before" modes_restored "$1"
  check "$3: alternate screen left" pane_is "$1" '#{alternate_on}' 0
  check "$3: cursor shown" pane_is "$1" '#{cursor_flag}' 1
}

# Damaged data files, made from the build's own TALVO.DAT.
comma_in_line_1() { { head -c 5 "$data"; printf ','; tail -c +6 "$data"; } >"$1/TALVO.DAT"; }
lines=$(wc -l <"$data")  # every line ends with CR LF
last_line_missing() { head -n $((lines - 1)) "$data" >"$1/TALVO.DAT"; }
empty_file() { : >"$1/TALVO.DAT"; }
a_folder() { rm -f "$1/TALVO.DAT"; mkdir "$1/TALVO.DAT"; }
a_fifo() { rm -f "$1/TALVO.DAT"; mkfifo "$1/TALVO.DAT"; }
a_link_to_zero() { rm -f "$1/TALVO.DAT"; ln -s /dev/zero "$1/TALVO.DAT"; }
# The program is copied beside it, since the build folder may be closed to others.
unreadable() { chmod 000 "$1/TALVO.DAT"; cp "$talvo" "$1/../talvo"; chmod 755 "$1" "$1/.." "$work"; }

# Everything starts at once; the checks then wait for each.
start_talvo normal
start_talvo int
start_talvo term
start_talvo hup
JOB_CONTROL=1 start_talvo stop
start_talvo resize
start_talvo comma comma_in_line_1
start_talvo cut last_line_missing
start_talvo empty empty_file
start_talvo folder a_folder
start_talvo fifo a_fifo
start_talvo zero a_link_to_zero
# Root reads any file: the unreadable one is read by an ordinary user.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
  AS_USER="setpriv --reuid=nobody --regid=nogroup --clear-groups" RUN_BIN=$work/unreadable/talvo \
    start_talvo unreadable unreadable
elif [ "$(id -u)" != 0 ]; then
  start_talvo unreadable unreadable
fi

# Normal end.
check "normal: main menu" wait_for 150 shows_menu normal
tm send-keys -t normal Escape
check "normal: closing screen" wait_for 50 pane_shows normal "END  PROGRAM"
given_back normal 0 "normal end"
check "normal end: the program's screen is gone" eval '! pane_shows normal "END  PROGRAM"'

# Signals, each at the main menu.
check "Ctrl-C: main menu" wait_for 150 shows_menu int
tm send-keys -t int C-c
given_back int 130 "Ctrl-C"
check "SIGTERM: main menu" wait_for 150 shows_menu term
kill -TERM "$(talvo_pid term)"
given_back term 143 "SIGTERM"
check "SIGHUP: main menu" wait_for 150 shows_menu hup
kill -HUP "$(talvo_pid hup)"
given_back hup 129 "SIGHUP"

# Ctrl-Z and fg: given back while stopped, the whole screen back on resume.
check "Ctrl-Z: main menu" wait_for 150 shows_menu stop
sleep 0.5
before=$(screen_of stop)
tm send-keys -t stop C-z
stop_seen() { grep -q stopped "$work/stop/events" 2>/dev/null; }
check "Ctrl-Z: the shell has the terminal" wait_for 50 stop_seen
check "Ctrl-Z: terminal modes as before" diff "$work/stop/stty.before" "$work/stop/stty.stopped"
check "Ctrl-Z: alternate screen left" pane_is stop '#{alternate_on}' 0
check "Ctrl-Z: cursor shown" pane_is stop '#{cursor_flag}' 1
tm send-keys -t stop Enter
check "fg: alternate screen again" wait_for 50 pane_is stop '#{alternate_on}' 1
same_screen() { [ "$(screen_of "$1")" = "$2" ]; }
check "fg: the whole screen repainted" wait_for 50 same_screen stop "$before"
check "fg: cursor hidden again" pane_is stop '#{cursor_flag}' 0
tm send-keys -t stop Escape
check "fg: keys read (closing screen)" wait_for 50 pane_shows stop "END  PROGRAM"
given_back stop 0 "after Ctrl-Z and fg"

# Resizing during the listing: General Display, the frequency order.
check "resize: main menu" wait_for 150 shows_menu resize
type_keys resize Enter
check "resize: sort-order menu" wait_for 50 pane_shows resize "FREQUENCY"
type_keys resize Enter
check "resize: the listing" wait_for 50 pane_shows resize "<Space>"
sleep 0.5
listing=$(screen_of resize)
tm resize-window -t resize -x 60 -y 20
check "resize: the notice below 80x25" wait_for 50 pane_shows resize "This one has 60 columns and 20 rows."
tm resize-window -t resize -x 80 -y 25
check "resize: the listing repainted as it was" wait_for 50 same_screen resize "$listing"
tm resize-window -t resize -x 80 -y 24
check "resize: one row short, the notice" wait_for 50 pane_shows resize "This one has 80 columns and 24 rows."
tm resize-window -t resize -x 80 -y 25
check "resize: and back again" wait_for 50 same_screen resize "$listing"
type_keys resize Space
check "resize: the listing left for the main menu" wait_for 50 shows_menu resize
tm send-keys -t resize Escape
given_back resize 0 "after resizing"

# Fatal errors: status 1, one message naming the file (and line), the terminal given back.
# fatal SESSION WHAT MESSAGE
fatal() {
  given_back "$1" 1 "$2"
  check "$2: the message" stderr_has "$1" "$3"
  check "$2: one line on standard error" [ "$(wc -l <"$work/$1/stderr")" = 1 ]
}
fatal comma "a stored comma" \
  "TALVO.DAT line 1: character 6 is a comma, which would end the line's text early (the file is damaged)"
fatal cut "the last line missing" "TALVO.DAT: the file ends before line $lines (second pass"
fatal empty "an empty file" "TALVO.DAT: the file ends before line 1 (first pass"
fatal folder "a folder" "TALVO.DAT: cannot open: it is a directory, not a regular file"
fatal fifo "a FIFO" "TALVO.DAT: cannot open: it is a FIFO (named pipe), not a regular file"
fatal zero "a link to /dev/zero" "TALVO.DAT: cannot open: it is a character device, not a regular file"
if tm has-session -t unreadable 2>/dev/null; then
  fatal unreadable "an unreadable file" "TALVO.DAT: cannot open: Permission denied"
else
  echo "skipped: an unreadable file (running as root without setpriv)"
fi

finish
