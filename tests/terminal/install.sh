# The installed program: cmake --install into a temporary prefix, then the
# installed talvo run from a folder without TALVO.DAT in tmux, to the main
# menu and out; the data file of the current folder taking precedence; and
# the missing-file error naming both places.
. "$2/tests/terminal/session.inc"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1
check "cmake --install succeeds" [ $? = 0 ]
for path in bin/talvo bin/talvo-dat bin/chartx; do
  check "installs $path" [ -x "$prefix/$path" ]
done
check "installs the data file" [ -s "$prefix/share/talvo/TALVO.DAT" ]
check "installs the frequency facts, the map areas and the station source" [ -s "$prefix/share/talvo/TALVO.FRQ" -a -s "$prefix/share/talvo/TALVO.MAP" -a -s "$prefix/share/talvo/stations.txt" ]
for page in talvo talvo-dat chartx; do
  check "installs $page(1)" sh -c "ls '$prefix/share/man/man1/$page.1'* >/dev/null 2>&1"
done
check "installs the copyright file" [ -s "$prefix/share/doc/talvo/copyright" ]
# talvo-fax's modules, found from the installed program alone: the build
# folder that made them is out of its way.
for module in georef view; do
  check "installs talvo-fax-$module.so" [ -s "$prefix/lib/talvo/talvo-fax-$module.so" ]
done
printf '\211PNG\r\n\032\n' >"$work/not-a-chart.png"
(cd "$work" && "$prefix/bin/talvo-fax" georef not-a-chart.png --projection flat \
  --point 0,0=10N,10W --point 9,0=10N,10E --point 0,9=10S,10W -o out.tif) >/dev/null 2>"$work/georef.err"
check "the installed talvo-fax georef runs its module: $(cat "$work/georef.err")" \
  sh -c "grep -q 'not-a-chart.png' '$work/georef.err' && ! grep -q 'talvo-fax-georef.so' '$work/georef.err'"

# run_installed SESSION FOLDER: the installed talvo in FOLDER, its exit status
# and standard error recorded there.
run_installed() {
  mkdir -p "$2"
  tm new-session -d -s "$1" -x 80 -y 25 \
    "cd '$2' && env XDG_DATA_HOME='${XDG:-$work/no-xdg}' TALVO_PRINTER='$2/printout' TERM=tmux-256color '$prefix/bin/talvo' 2>'$2/stderr'; echo \$? >'$2/status'; exec sleep 600"
}
ended() { [ -s "$1/status" ]; }

home=$work/home
run_installed menu "$home"
wait_for 150 pane_shows menu "◄ MAIN MENU ►"
check "the installed program reaches the main menu from a folder without TALVO.DAT" pane_shows menu "◄ MAIN MENU ►"
type_keys menu Escape
wait_for 50 pane_shows menu "END  PROGRAM"
check "Esc shows the closing screen" pane_shows menu "END  PROGRAM"
wait_for 150 ended "$home"
check "the run ends with status 0" [ "$(cat "$home/status" 2>/dev/null)" = 0 ]
check "nothing on standard error" [ ! -s "$home/stderr" ]
check "nothing written into the folder" [ "$(ls "$home")" = "$(printf 'status\nstderr')" ]

# A data file in the current folder is read instead of the installed one:
# this one is empty, so the run ends at its first line.
own=$work/own
mkdir -p "$own"
: >"$own/TALVO.DAT"
run_installed own "$own"
wait_for 100 ended "$own"
check "the current folder's TALVO.DAT is read first" grep -q "^talvo: TALVO.DAT: the file ends before line 1 " "$own/stderr"

# A station added with the installed talvo-dat edit, the editor a script that
# appends it; then the installed talvo from an empty folder on that data: the
# station at the end of the listing and of Station Information, and the page
# count the printer question announces the one printed.
xdg=$work/xdg
cat >"$work/added.txt" <<'EOF'

station:   Test Added Station
itu:       D
source:    the install test
address:   -
marker:    !
freq:      TADD   25000    ALL        1   120/576  the install test on=2026
EOF
printf '#!/bin/sh\ncat "%s" >> "$1"\n' "$work/added.txt" >"$work/editor.sh"
chmod +x "$work/editor.sh"
tm new-session -d -s edit -x 80 -y 25 \
  "env XDG_DATA_HOME='$xdg' VISUAL= EDITOR='$work/editor.sh' '$prefix/bin/talvo-dat' edit >'$work/edit.out' 2>&1; echo \$? >'$work/edit.status'; exec sleep 600"
wait_for 100 [ -s "$work/edit.status" ]
check "talvo-dat edit builds the user's data: $(cat "$work/edit.out")" [ "$(cat "$work/edit.status" 2>/dev/null)" = 0 ]
check "its source starts as a copy of the installed one" grep -qF "a copy of $prefix/share/talvo/stations.txt" "$work/edit.out"
check "TALVO.DAT, TALVO.ADR, TALVO.FRQ and TALVO.MAP in the user's data folder" \
  [ -s "$xdg/talvo/TALVO.DAT" -a -s "$xdg/talvo/TALVO.ADR" -a -s "$xdg/talvo/TALVO.FRQ" -a -s "$xdg/talvo/TALVO.MAP" ]

mine=$work/mine
XDG=$xdg run_installed mine "$mine"
wait_for 150 pane_shows mine "◄ MAIN MENU ►"
type_keys mine Enter Enter
wait_for 50 pane_shows mine "Listing sorted by FREQUENCY"
type_keys mine End
wait_for 50 pane_shows mine "Test Added Station"
check "the added station ends the listing" sh -c "tmux -L '$socket' -f /dev/null capture-pane -p -t mine | grep -q 'Test Added Station .*TADD .*25000.0'"
type_keys mine Space
wait_for 50 pane_shows mine "◄ MAIN MENU ►"
type_keys mine Down Down Enter
wait_for 50 pane_shows mine "TRANSMISSIONS"
type_keys mine End
wait_for 50 pane_shows mine "Source: the install test"
check "Station Information's last page holds it" pane_shows mine "Test Added Station"
type_keys mine Space
wait_for 50 pane_shows mine "◄ MAIN MENU ►"
type_keys mine Down Enter
sleep 0.5
type_keys mine Down Down Enter
wait_for 50 pane_shows mine "Number of pages that will be printed"
announced=$(tm capture-pane -p -t mine | sed -n 's/.*Number of pages that will be printed : *\([0-9]*\).*/\1/p')
type_keys mine Space
wait_for 100 [ -s "$mine/printout" ]
sleep 1
printed=$(tr -cd '\f' <"$mine/printout" | wc -c)
check "the address list announces the $announced pages it prints ($printed)" [ -n "$announced" ] && [ "$announced" = "$printed" ]
check "the address list prints the added station" grep -q "Test Added Station" "$mine/printout"
tm kill-session -t mine

# With the installed data file gone as well, the error names every place.
mv "$prefix/share/talvo/TALVO.DAT" "$work/TALVO.DAT.moved"
none=$work/none
run_installed none "$none"
wait_for 100 ended "$none"
check "no data file anywhere: status 1" [ "$(cat "$none/status" 2>/dev/null)" = 1 ]
check "no data file anywhere: the error names every place" [ "$(cat "$none/stderr")" = \
  "talvo: TALVO.DAT: cannot open: not in the current directory nor in $work/no-xdg/talvo nor in $prefix/share/talvo" ]

check "the installed talvo-dat runs" sh -c "'$prefix/bin/talvo-dat' --version | grep -q '^talvo-dat '"

finish
