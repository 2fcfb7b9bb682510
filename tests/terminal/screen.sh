# What the terminal shows: the glyphs of code page 437 (UTF-8 or ASCII
# stand-ins), the colour tiers, the cursor, and the notice that stands in for
# the picture while the terminal is smaller than 80x25.
. "$2/tests/terminal/session.inc"

esc=$(printf '\033')
glyphs="☺►◄↑↓▲▼ ╔═╗║╚╝ ░▒▓█ öÄß"
has() { case "$1" in *"$2"*) return 0 ;; esac; return 1; }
lacks() { ! has "$1" "$2"; }
matches() { printf '%s\n' "$1" | grep -q -- "$2"; }
lacks_pattern() { ! matches "$1" "$2"; }

# 16 colours, UTF-8.
start_probe full 80 25 || fail "the probe did not start"
check "glyphs as UTF-8" row_is full 1 "$glyphs"
check "sample letters" row_is full 2 "ABCDEF"
check "the bottom row" row_is full 25 "bottom row"
check "alternate screen on" pane_is full '#{alternate_on}' 1
check "cursor hidden" pane_is full '#{cursor_flag}' 0
line=$(row_with_escapes full 2)
check "bright white as colour 15 (B, D)" has "$line" "${esc}[97mB"
check "black on light grey (C)" has "$line" "${esc}[30m${esc}[47mC"
check "blink (E)" has "$line" "${esc}[5m"
check "no bold on a 16-colour terminal" lacks "$line" "${esc}[1m"
check "yellow on blue (row 1)" has "$(row_with_escapes full 1)" "${esc}[93m${esc}[44m"
tm send-keys -t full v
check "cursor shown at row 3, column 5" wait_for 30 pane_is full '#{cursor_flag} #{cursor_y} #{cursor_x}' "1 2 4"
tm send-keys -t full q

# 8 colours: bright foregrounds are bold.
start_probe eight 80 25 TERM=screen || fail "the probe did not start on TERM=screen"
line=$(row_with_escapes eight 2)
check "8 colours: bright white is bold white" has "$line" "${esc}[1m"
check "8 colours: no colours beyond 7" lacks_pattern "$line" "${esc}\[9[0-7]m"
check "8 colours: yellow is bold brown on blue" has "$(row_with_escapes eight 1)" "${esc}[33m${esc}[44m"
tm send-keys -t eight q

# NO_COLOR: light backgrounds are reverse video.
start_probe plain 80 25 NO_COLOR=1 || fail "the probe did not start with NO_COLOR"
line=$(row_with_escapes plain 2)
check "NO_COLOR: reverse video" matches "$line" "${esc}\[[0-9;]*7m"
check "NO_COLOR: no colours" lacks_pattern "$line" "${esc}\[[34][0-7]m"
tm send-keys -t plain q

# A locale that is not UTF-8: C.UTF-8 stands in for it.
start_probe posix 80 25 LC_ALL=C || fail "the probe did not start with LC_ALL=C"
check "LC_ALL=C: glyphs as UTF-8 all the same" row_is posix 1 "$glyphs"
tm send-keys -t posix q

# ASCII stand-ins.
start_probe ascii 80 25 -- --ascii || fail "the probe did not start with --ascii"
check "ASCII stand-ins" row_is ascii 1 "o><^v^v +=+|++ .:## oAB"
tm send-keys -t ascii q

# A larger terminal: the screen at the top left.
start_probe large 100 30 || fail "the probe did not start at 100x30"
check "large: row 1 at the top left" row_is large 1 "$glyphs"
check "large: row 25 in place" row_is large 25 "bottom row"
check "large: nothing below" row_is large 26 ""
tm send-keys -t large q

# Too small: the notice, keys held back until it is large enough.
start_probe tiny 60 20 || fail "the probe did not start at 60x20"
tm resize-window -t tiny -x 60 -y 20
check "small: the notice" wait_for 30 pane_shows tiny "TALVO needs a terminal of at least 80 columns and 25 rows."
check "small: says the size" pane_shows tiny "This one has 60 columns and 20 rows."
tm send-keys -t tiny x
sleep 0.5
check "small: the key is held back" [ -z "$(log_of tiny | grep '^key')" ]
tm resize-window -t tiny -x 80 -y 25
check "enlarged: the picture comes back" wait_for 30 row_is tiny 1 "$glyphs"
check "enlarged: the whole picture" row_is tiny 25 "bottom row"
check "enlarged: the held key arrives" wait_for 30 has_line tiny "key 78"
tm resize-window -t tiny -x 70 -y 25
check "narrowed: the notice again" wait_for 30 pane_shows tiny "This one has 70 columns and 25 rows."
# Narrower still: wrapped to the width and centred, down to 20 columns;
# below that its shortest form.
tm resize-window -t tiny -x 40 -y 10
check "40x10: the notice wrapped and centred" wait_for 30 row_is tiny 4 " TALVO needs a terminal of at least 80"
check "40x10: the rest of it" eval 'row_is tiny 5 "          columns and 25 rows." &&
  row_is tiny 6 "  This one has 40 columns and 10 rows." && row_is tiny 7 "         Please make it larger."'
tm resize-window -t tiny -x 15 -y 10
check "15x10: the shortest form that fits" wait_for 30 row_is tiny 5 "  Needs 80x25"
tm resize-window -t tiny -x 80 -y 25
check "widened: repainted" wait_for 30 row_is tiny 1 "$glyphs"
tm send-keys -t tiny q
check "small: ends normally" wait_for 50 status_is tiny 0

finish
