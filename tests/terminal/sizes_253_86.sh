#!/bin/sh
# The one program runs the 1,115-line fixture, a data file of the format's own
# sizes (253 station lines, 86 stations) without a size line, as it runs the
# shipped data: the program beside the fixture's files in a folder of their
# own, then the session tests on it.
set -u
build=$1
source=$2
sized=$build/sizes-253-86
fail() {
  echo "FAIL: $*"
  exit 1
}
rm -rf "$sized"
mkdir -p "$sized/tests" || fail "cannot make $sized"
cp "$build/talvo" "$build/fixture/TALVO.DAT" "$build/fixture/TALVO.ADR" "$sized/" || fail "no program or fixture in $build"
[ -x "$build/chartx" ] && cp "$build/chartx" "$sized/"
ln -s "$build/tests/probe" "$sized/tests/probe"

# The fixture: 1,115 lines and no size line after them.
[ "$(tr -cd '\n' <"$sized/TALVO.DAT" | wc -c)" = 1115 ] || fail "the fixture's TALVO.DAT is not 1,115 lines"
if "$build/talvo-dat" unpack "$sized/TALVO.DAT" "$sized/plain.txt" && grep -q '^TALVO-SIZES' "$sized/plain.txt"; then
  fail "the fixture has a size line"
fi
echo "ok: the program beside the 1,115-line fixture"

for script in talvo_session listing_session; do
  [ -f "$source/tests/terminal/$script.sh" ] || continue
  sh "$source/tests/terminal/$script.sh" "$sized" "$source" || fail "$script on $sized"
done
echo "all passed"
