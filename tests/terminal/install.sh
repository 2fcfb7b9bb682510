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
for page in talvo talvo-dat chartx; do
  check "installs $page(1)" sh -c "ls '$prefix/share/man/man1/$page.1'* >/dev/null 2>&1"
done
check "installs the copyright file" [ -s "$prefix/share/doc/talvo/copyright" ]

# run_installed SESSION FOLDER: the installed talvo in FOLDER, its exit status
# and standard error recorded there.
run_installed() {
  mkdir -p "$2"
  tm new-session -d -s "$1" -x 80 -y 25 \
    "cd '$2' && env TERM=tmux-256color '$prefix/bin/talvo' 2>'$2/stderr'; echo \$? >'$2/status'; exec sleep 600"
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

# With the installed data file gone as well, the error names both places.
mv "$prefix/share/talvo/TALVO.DAT" "$work/TALVO.DAT.moved"
none=$work/none
run_installed none "$none"
wait_for 100 ended "$none"
check "no data file anywhere: status 1" [ "$(cat "$none/status" 2>/dev/null)" = 1 ]
check "no data file anywhere: the error names both places" [ "$(cat "$none/stderr")" = \
  "talvo: TALVO.DAT: cannot open: not in the current directory nor in $prefix/share/talvo" ]

check "the installed talvo-dat runs" sh -c "'$prefix/bin/talvo-dat' --version | grep -q '^talvo-dat '"

finish
