# The real program printing the Stations Transmission Info listing to
# destinations that never take it: a FIFO nobody reads, a FIFO whose reader
# stops after a few bytes, a command that sleeps.  Each ends in the fault
# window once TALVO_PRINTER_TIMEOUT has passed, the whole printout in
# TALVO.PRN and the program going on.  SIGHUP and SIGTERM while a command
# still holds the printout save it in TALVO.PRN before the program ends with
# 128 + the signal.
. "$2/tests/terminal/session.inc"

talvo=$build/talvo
[ -x "$talvo" ] && [ -f "$build/TALVO.DAT" ] || { echo "no talvo or TALVO.DAT in $build"; exit 1; }
limit=2
menu="◄ MAIN MENU ►"
fault="The printout did not reach the printer:"

# start SESSION PRINTER [LIMIT]: talvo in $work/SESSION with
# TALVO_PRINTER=PRINTER and TALVO_PRINTER_TIMEOUT=LIMIT ($limit s unless given).
# Its standard error is appended to, since the shell writes its note of a
# signal to the same file.
start() {
  dir=$work/$1
  mkdir -p "$dir"
  cp "$build/TALVO.DAT" "$dir/"
  cp "$build/TALVO.ADR" "$dir/" 2>/dev/null
  cat >"$dir/run.sh" <<SCRIPT
trap : INT TSTP
cd '$dir' && env TERM=tmux-256color TALVO_PRINTER='$2' TALVO_PRINTER_TIMEOUT=${3:-$limit} '$talvo' 2>>stderr
echo \$? >status
exec sleep 600
SCRIPT
  tm new-session -d -s "$1" -x 80 -y 25 "sh '$dir/run.sh'"
}
talvo_pid() { ps -o pid= --ppid "$(pane "$1" '#{pane_pid}')" | awk '$1 ~ /^[0-9]+$/ { print $1; exit }'; }
now() { date +%s.%N; }
# print_listing SESSION [WAITED]: the transmission listing from the print menu;
# a watcher then notes in $work/SESSION/took how many seconds passed from the
# printout asked for until the screen showed WAITED.
print_listing() {
  check "$1: main menu" wait_for 150 pane_shows "$1" "$menu"
  type_keys "$1" Down Enter
  check "$1: print menu" wait_for 50 pane_shows "$1" "◄ PRINT MENU ►"
  type_keys "$1" Down Down Down Enter
  check "$1: dialog" wait_for 50 pane_shows "$1" "READY FOR USE;"
  asked=$(now)
  type_keys "$1" Space
  [ -n "${2:-}" ] || return 0
  (sleep 0.5; wait_for 300 pane_shows "$1" "$2" && echo "$(now) $asked" | awk '{ printf "%.1f", $1 - $2 }' >"$work/$1/took") &
  watchers="$watchers $!"
}
watchers=""
# fault_says SESSION TEXT: the fault window's lines, run together without blanks and frames, hold TEXT.
fault_says() { tm capture-pane -p -t "$1" | tr -d '\n ║│' | grep -qF -- "$2"; }
took() { cat "$work/$1/took" 2>/dev/null; }
within() { awk -v t="$1" -v most="$2" 'BEGIN { exit !(t <= most) }'; }

mkfifo "$work/unread.fifo" "$work/stalled.fifo"
# Reads 100 bytes, then holds the FIFO open without reading; its pipe made
# small (F_SETPIPE_SZ), so that the printout cannot all wait in it.
# It is opened without waiting for a writer and made small before talvo opens it.
perl -e 'use Fcntl; sysopen(my $f, $ARGV[0], O_RDONLY | O_NONBLOCK) or die "$!";
  fcntl($f, 1031, 4096) or die "$!"; fcntl($f, F_SETFL, 0);
  my $n = 0; while ($n < 100) { my $r = sysread($f, my $b, 100 - $n); last unless $r; $n += $r } sleep 120' \
  "$work/stalled.fifo" &
reader=$!

start reference "$work/reference.txt"
start unread "$work/unread.fifo"
start stalled "$work/stalled.fifo"
start sleeping "|sleep 600"
# Commands that take their time, well within a limit of 60 s; each notes
# its process group, which is ended after the test.
start hup "|echo \$\$ >'$work/hup.started'; sleep 50; cat >'$work/hup.out'" 60
start term "|echo \$\$ >'$work/term.started'; sleep 50; cat >'$work/term.out'" 60
print_listing reference "$menu"
for s in unread stalled sleeping; do print_listing $s "$fault"; done
for s in hup term; do print_listing $s; done

check "reference: printed" wait_for 300 test -s "$work/reference/took"
printing=$(took reference)
check "reference: the printout ($(wc -c <"$work/reference.txt") bytes)" test -s "$work/reference.txt"

for s in unread stalled sleeping; do
  check "$s: fault window" wait_for 300 test -s "$work/$s/took"
  check "$s: after the limit ($(took $s) s; printing alone $printing s)" within "$(echo "$printing $limit" | awk '{ print $1 + $2 - 0.5 }')" "$(took $s)"
  check "$s: within the limit and a second" within "$(took $s)" "$(echo "$printing $limit" | awk '{ print $1 + $2 + 1 }')"
  check "$s: saved" pane_shows $s "It has been saved instead in"
  check "$s: the whole printout in TALVO.PRN" cmp -s "$work/reference.txt" "$work/$s/TALVO.PRN"
  [ $s = unread ] && check "unread: the fault named" fault_says unread "nobodyopeneditforreadingwithin${limit}s"
  type_keys $s x
  check "$s: main menu again" wait_for 50 pane_shows $s "$menu"
  type_keys $s Escape
  check "$s: ends normally" wait_for 150 status_is $s 0
done
kill "$reader" $watchers 2>/dev/null

# An end signal while the command still holds the printout.
for s in hup term; do
  check "$s: the command started" wait_for 300 test -s "$work/$s.started"
done
kill -HUP "$(talvo_pid hup)"
kill -TERM "$(talvo_pid term)"
check "SIGHUP: exit status 129" wait_for 100 status_is hup 129
check "SIGTERM: exit status 143" wait_for 100 status_is term 143
for s in hup term; do
  check "$s: the whole printout in TALVO.PRN" cmp -s "$work/reference.txt" "$work/$s/TALVO.PRN"
  check "$s: said on standard error" grep -qx "talvo: ended while printing; the printout was saved in $work/$s/TALVO.PRN" "$work/$s/stderr"
  check "$s: alternate screen left" pane_is $s '#{alternate_on}' 0
  kill -- "-$(cat "$work/$s.started")"
done

finish
