# The real program with the map viewer shown from it (main menu, Sample
# Weather Maps, an entry, a key), as a job of a shell with job control:
# Ctrl-Z and fg fifty times in a row.  Each Ctrl-Z stops talvo and the viewer
# both before the shell takes the terminal; each fg brings both back, the
# viewer's chart on the screen again; at the end a key still reaches the
# viewer and the program ends normally.
. "$2/tests/terminal/session.inc"

talvo=$build/talvo
[ -x "$talvo" ] && [ -x "$build/chartx" ] && [ -f "$build/TALVO.DAT" ] || { echo "no talvo, chartx or TALVO.DAT in $build"; exit 1; }
dir=$work/run
mkdir -p "$dir"
cp "$build/TALVO.DAT" "$dir/"
cat >"$dir/run.sh" <<SCRIPT
set -m
trap : INT
cd '$dir'
env TERM=tmux-256color '$talvo' 2>'$dir/stderr'
status=\$?
while [ \$status -eq 148 ]; do
  echo stopped >>'$dir/events'
  read resume
  fg >/dev/null
  status=\$?
done
echo \$status >'$dir/status'
exec sleep 600
SCRIPT
tm new-session -d -s chart -x 80 -y 25 "sh '$dir/run.sh'"

check "main menu" wait_for 150 pane_shows chart "◄ MAIN MENU ►"
type_keys chart Down Down Down Enter
check "maps menu" wait_for 50 pane_shows chart "◄ SAMPLE MAPS MENU ►"
type_keys chart Enter
check "the explanation" wait_for 50 pane_shows chart " Press any key to continue "
type_keys chart Space
chart_shown() { pane_shows chart "⣀⣀⣀⣀⣀⣀⣀⣀"; }
check "the chart" wait_for 100 chart_shown

talvo_pid=$(ps -o pid= --ppid "$(pane chart '#{pane_pid}')" | awk '{ print $1; exit }')
# The viewer: the chartx process under talvo, however many levels down.
viewer_under() {
  for child in $(ps -o pid= --ppid "$1"); do
    [ "$(ps -o comm= -p "$child")" = chartx ] && { echo "$child"; return; }
    viewer_under "$child"
  done
}
viewer_pid=$(viewer_under "$talvo_pid")
check "the viewer runs under talvo" [ -n "$viewer_pid" ]
state() { ps -o stat= -p "$1" | cut -c1; }
stopped() { [ "$(state "$1")" = T ]; }
running() { s=$(state "$1"); [ -n "$s" ] && [ "$s" != T ]; }
stops() { [ "$(grep -c stopped "$dir/events" 2>/dev/null)" = "$1" ]; }

bad=0
i=1
while [ $i -le 50 ]; do
  tm send-keys -t chart C-z
  if ! wait_for 50 stops $i; then
    fail "cycle $i: the shell never saw the job stopped"
    break
  fi
  # The shell has seen the job stop: the viewer must have stopped by now.
  stopped "$viewer_pid" && stopped "$talvo_pid" || { bad=$((bad + 1)); echo "cycle $i: stopped: viewer $(state "$viewer_pid"), talvo $(state "$talvo_pid")"; }
  tm send-keys -t chart Enter
  wait_for 50 running "$viewer_pid" && wait_for 50 running "$talvo_pid" ||
    { bad=$((bad + 1)); echo "cycle $i: after fg: viewer $(state "$viewer_pid"), talvo $(state "$talvo_pid")"; }
  i=$((i + 1))
done
check "50 times Ctrl-Z and fg: both stopped, then both running, every time" [ "$bad" = 0 ]
check "fg: the chart is back" wait_for 100 chart_shown
sleep 0.6
type_keys chart x
check "a key leaves the viewer for the main menu" wait_for 100 pane_shows chart "◄ MAIN MENU ►"
type_keys chart Escape
check "the program ends normally" wait_for 150 status_is run 0
finish
