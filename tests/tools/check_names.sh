#!/bin/sh
# tools/check-names on a small tree: each way of writing a number where a name
# belongs is reported with its file and line, the named forms and the files
# that may hold the numbers pass, and a clean tree exits 0.
set -u
source_dir=$2
check="python3 $source_dir/tools/check-names"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$tree/display" "$tree/ui" "$tree/tests" "$tree/tools/chartx"
cat > "$tree/display/screen.cpp" <<'CPP'
void Screen(Program& p) {
  OpenWindow(p, 12, 33, 2, 17, 120, 2, 2, 0);
  OpenWindow(p, {.row = 12, .col = 33, .height = 2, .width = 17, .attr = Attr::Notice});
  OpenWindow(p, kTopEndNotice);
  PutText(p, 13, 35, " TOP Listing ", 15);
  PutText(p, 14, 35, "(112)", Attr::Text);  // a number in a text or a comment: 112
  PutText(p, 15, 35, text, on ? 15 : 112);
  PutText(p, 16, 35, text,
          int16_t(0x70));
  PutLine(p, 23, {{19, "Use"_cp, Attr::Text},
                  {23, "↑"_cp, 127}});
  constexpr std::array<ScheduleRow, 2> kRows = {{{"SFC ANAL    :", 3}, {"SFC PROG    :", 5}}};
  PutText(p, 17, 35, text, Attr(127));
  p.console.SetColours(7, 0);
  p.console.SetColours(Colour::LightGrey, Colour::Black);
  ui::POPLIST(p, title, pageSize, 4, entries, 15, 0, 15, 7, "0", shadow, choice);
  /* OpenWindow(p, 1, 1, 24, 78, 120, 1, 0, 0); */
}
CPP
# The palette, the window routine and the menu routine define and take the numbers.
printf 'constexpr uint8_t k = CellAttribute(Colour(7), Colour(0));\nPutText(t, 1, 1, s, 112);\n' > "$tree/ui/palette.h"
printf 'int16_t OpenWindow(Toolkit& t, int16_t row, int16_t column, int16_t height, int16_t width,\n  int16_t attribute, int16_t frameStyle, int16_t shadowKind, int16_t speed) {\n  return 0;\n}\nint16_t OpenWindow(Toolkit& t, const WindowSpec& w) { return OpenWindow(t, w.row, w.col, 3, 3, 112, 1, 0, 0); }\n' > "$tree/ui/windows.cpp"
printf 'void ShowMenu() { POPLIST(t, title, pageSize, count, entries, Fg(m), Bg(m), Fg(n), Bg(n), "0", shadow, choice); }\n' > "$tree/ui/poplist.cpp"
# Tests and tools are not read.
printf 'void T() { OpenWindow(s.t, 3, 5, 6, 20, 112, 2, 1, 0); PutText(t, 1, 1, s, 15); }\n' > "$tree/tests/windows_test.cpp"
cp "$tree/tests/windows_test.cpp" "$tree/tools/chartx/x.cpp"

out=$($check "$tree" 2>/dev/null); status=$?
[ "$status" = 1 ] || fail "exit status $status, not 1"
expected="display/screen.cpp:2: OpenWindow with positional numbers; open it with a WindowSpec
display/screen.cpp:5: raw colour number 15 in PutText; name it in the palette (ui/palette.h)
display/screen.cpp:7: raw colour number 15 in PutText; name it in the palette (ui/palette.h)
display/screen.cpp:8: raw colour number 0x70 in PutText; name it in the palette (ui/palette.h)
display/screen.cpp:11: raw colour number 127 in a PutLine piece; name it in the palette (ui/palette.h)
display/screen.cpp:13: attribute role made from the number 127; use its name
display/screen.cpp:14: raw colour number 0 in SetColours; name it in the palette (ui/palette.h)
display/screen.cpp:14: raw colour number 7 in SetColours; name it in the palette (ui/palette.h)
display/screen.cpp:16: POPLIST with colour numbers; show the menu with ShowMenu"
[ "$out" = "$expected" ] || fail "reported:
$out
expected:
$expected"

# Named, the same tree passes.
rm "$tree/display/screen.cpp"
printf 'void Screen(Program& p) {\n  OpenWindow(p, kTopEndNotice);\n  PutText(p, 13, 35, s, Attr::Title);\n}\n' > "$tree/display/screen.cpp"
out=$($check "$tree" 2>&1); status=$?
[ "$status" = 0 ] && [ -z "$out" ] || fail "clean tree: status $status, output: $out"

$check "$tree/none" 2>/dev/null; status=$?
[ "$status" = 2 ] || fail "a missing folder gives $status, not 2"
echo "check-names: ok"
