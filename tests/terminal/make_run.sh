# `make run` in a fresh clone of the repository, as a new user starts: it
# builds everything the program runs, so Sample Weather Maps shows the chart
# and a key brings the main menu back; the program then ends normally.
. "$2/tests/terminal/session.inc"

command -v git >/dev/null 2>&1 && git -C "$2" rev-parse --verify -q HEAD >/dev/null ||
  { echo "skip: $2 is not a git checkout"; exit 0; }
git clone -q "$2" "$work/clone" || { echo "FAIL: cannot clone $2"; exit 1; }
cat >"$work/run.sh" <<SCRIPT
cd '$work/clone' && TERM=tmux-256color make run 2>'$work/stderr'
echo \$? >'$work/make/status'
exec sleep 600
SCRIPT
mkdir "$work/make"
tm new-session -d -s make -x 80 -y 25 "sh '$work/run.sh'"

check "make run: the main menu" wait_for 6000 pane_shows make "◄ MAIN MENU ►"
type_keys make Down Down Down Enter
check "the maps menu" wait_for 50 pane_shows make "◄ SAMPLE MAPS MENU ►"
type_keys make Enter
check "the explanation" wait_for 50 pane_shows make " Press any key to continue "
type_keys make Space
check "the chart" wait_for 100 pane_shows make "⣀⣀⣀⣀⣀⣀⣀⣀"
sleep 0.6
type_keys make x
check "a key brings the main menu back" wait_for 100 pane_shows make "◄ MAIN MENU ►"
type_keys make Escape
check "the program ends normally" wait_for 150 status_is make 0
check "nothing was missing" eval '! grep -q "not found" "$work/stderr"'
finish
