# Where the terminal console's printouts go (TALVO_PRINTER unset with and
# without a default CUPS printer, a file, a command), each printout handed
# over once at its end; a destination that fails saves the printout in
# TALVO.PRN and the program goes on; and the real program's fault window.
. "$2/tests/terminal/session.inc"

glyphs="☺►◄↑↓▲▼ ╔═╗║╚╝ ░▒▓█ öÄß"
one='line one\r\n\f'

# Stand-ins for CUPS: lpstat names a default when $work/default exists; lp
# keeps what it receives and counts its runs.
mkdir "$work/bin"
cat >"$work/bin/lpstat" <<EOF
#!/bin/sh
[ -e '$work/default' ] && echo 'system default destination: Office' || echo 'no system default destination'
EOF
cat >"$work/bin/lp" <<EOF
#!/bin/sh
cat >>'$work/lp.received'
echo run >>'$work/lp.runs'
echo 'request id is Office-1 (1 file(s))'
EOF
chmod +x "$work/bin/lpstat" "$work/bin/lp"

# start_in SESSION [ENVIRONMENT...]: the probe in the folder $work/SESSION,
# the fake CUPS first on PATH.
start_in() {
  session=$1
  shift
  dir=$work/$session
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<SCRIPT
cd '$dir' && env -u TALVO_PRINTER TERM=tmux-256color PATH='$work/bin:$PATH' $* '$probe' '$dir/log' 2>'$dir/stderr'
echo \$? >'$dir/status'
exec sleep 600
SCRIPT
  tm new-session -d -s "$session" -x 80 -y 25 "sh '$dir/run.sh'"
  wait_for 100 grep -q '^ready' "$dir/log" 2>/dev/null
}
file_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }
same_bytes() { printf "$2" | cmp -s - "$1"; }

# A file: appended to, one printout at a time.
start_in file "TALVO_PRINTER='$work/printed'" || fail "the probe did not start"
type_keys file p p e
check "file: the printout ended" wait_for 50 has_line file printed
check "file: both lines, once" same_bytes "$work/printed" "$one$one"
type_keys file p e q
check "file: ends normally" wait_for 50 status_is file 0
check "file: the next printout appended" same_bytes "$work/printed" "$one$one$one"
check "file: TALVO.PRN untouched" [ ! -e "$work/file/TALVO.PRN" ]

# Unset, and CUPS has a default printer: lp gets the whole printout, once.
touch "$work/default"
start_in cups || fail "the probe did not start"
type_keys cups p p
check "default printer: nothing before the end" [ ! -e "$work/lp.received" ]
type_keys cups e
check "default printer: printed" wait_for 50 has_line cups printed
check "default printer: lp got the printout" same_bytes "$work/lp.received" "$one$one"
check "default printer: lp ran once" file_is "$work/lp.runs" run
check "default printer: lp's answer kept off the screen" row_is cups 1 "$glyphs"
check "default printer: no TALVO.PRN" [ ! -e "$work/cups/TALVO.PRN" ]
type_keys cups q
rm "$work/default"

# Unset, and no default printer: TALVO.PRN in the current folder.
start_in nocups "TALVO_PRINTER="
type_keys nocups p e q
check "no default printer: ends normally" wait_for 50 status_is nocups 0
check "no default printer: TALVO.PRN" same_bytes "$work/nocups/TALVO.PRN" "$one"
check "no default printer: lp not run" file_is "$work/lp.runs" run

# Faults: the printout lands in TALVO.PRN, the log says what failed, and the
# program reads the next key.
start_in failing "TALVO_PRINTER='|cat >/dev/null; echo GARBAGE; echo no paper >&2; exit 3'"
type_keys failing p e x
check "failing command: logged" wait_for 50 has_line failing "not printed: the printer command \"cat >/dev/null; echo GARBAGE; echo no paper >&2; exit 3\" failed with exit status 3: no paper | saved: $work/failing/TALVO.PRN | not saved: "
check "failing command: saved" same_bytes "$work/failing/TALVO.PRN" "$one"
check "failing command: the screen untouched" row_is failing 1 "$glyphs"
check "failing command: goes on" wait_for 30 has_line failing "key 78"
type_keys failing q
check "failing command: ends normally" wait_for 50 status_is failing 0

start_in unwritable "TALVO_PRINTER=/nonexistent/folder/printer"
type_keys unwritable p e q
check "unwritable path: logged" wait_for 50 has_line unwritable "not printed: cannot open the printer file /nonexistent/folder/printer: No such file or directory | saved: $work/unwritable/TALVO.PRN | not saved: "
check "unwritable path: ends normally" wait_for 50 status_is unwritable 0
check "unwritable path: saved" same_bytes "$work/unwritable/TALVO.PRN" "$one"

mkdir -p "$work/nowhere/TALVO.PRN"
start_in nowhere "TALVO_PRINTER=/nonexistent/folder/printer"
type_keys nowhere p e q
check "nothing writable: logged" wait_for 50 has_line nowhere "not printed: cannot open the printer file /nonexistent/folder/printer: No such file or directory | saved:  | not saved: cannot open $work/nowhere/TALVO.PRN: Is a directory"
check "nothing writable: ends normally" wait_for 50 status_is nowhere 0

# A printout nobody ended still goes out when the console goes.
start_in unended "TALVO_PRINTER=/nonexistent/folder/printer"
type_keys unended p q
check "unended: ends normally" wait_for 50 status_is unended 0
check "unended: saved" same_bytes "$work/unended/TALVO.PRN" "$one"
check "unended: said on standard error" grep -qx "talvo: cannot open the printer file /nonexistent/folder/printer: No such file or directory; saved in $work/unended/TALVO.PRN" "$work/unended/stderr"

# The real program: a listing whose printer command fails shows the fault
# window; a key closes it and the main menu is back.
if [ -f "$1/TALVO.DAT" ] && [ -x "$1/talvo" ]; then
  mkdir "$work/talvo"
  cp "$1/TALVO.DAT" "$work/talvo/"
  cat >"$work/talvo/run.sh" <<SCRIPT
cd '$work/talvo' && env TERM=tmux-256color TALVO_PRINTER='|exit 1' '$1/talvo' 2>stderr
echo \$? >status
exec sleep 600
SCRIPT
  tm new-session -d -s talvo -x 80 -y 25 "sh '$work/talvo/run.sh'"
  check "talvo: main menu" wait_for 150 pane_shows talvo "◄ MAIN MENU ►"
  type_keys talvo Down Enter
  check "talvo: print menu" wait_for 50 pane_shows talvo "◄ PRINT MENU ►"
  type_keys talvo Down Down Down Enter
  check "talvo: dialog" wait_for 50 pane_shows talvo "READY FOR USE;"
  type_keys talvo Space
  check "talvo: fault window" wait_for 100 pane_shows talvo "The printout did not reach the printer:"
  check "talvo: what failed" pane_shows talvo "the printer command \"exit 1\" failed with exit status 1"
  check "talvo: where it went" pane_shows talvo "It has been saved instead in"
  check "talvo: saved" grep -q "Stations Transmission Info" "$work/talvo/TALVO.PRN"
  type_keys talvo x
  check "talvo: main menu again" wait_for 50 pane_shows talvo "◄ MAIN MENU ►"
  check "talvo: fault window gone" eval '! pane_shows talvo "did not reach the printer"'
  type_keys talvo Escape
  check "talvo: ends normally" wait_for 150 file_is "$work/talvo/status" 0
else
  echo "skip: no talvo or TALVO.DAT in $1"
fi

finish
