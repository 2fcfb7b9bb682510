#!/bin/sh
# A build sized for the fixture (-DTALVO_STATION_LINES=253 -DTALVO_STATIONS=86)
# runs the 1,115-line fixture as before the tables followed the station
# source: its own build folder, only the program and its data file, then the
# session tests on it.
set -u
build=$1
source=$2
sized=$build/sizes-253-86
log=$build/sizes-253-86.log
fail() {
  echo "FAIL: $*"
  tail -30 "$log"
  exit 1
}
: >"$log"
cmake -S "$source" -B "$sized" -DTALVO_STATION_LINES=253 -DTALVO_STATIONS=86 \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >>"$log" 2>&1 || fail "configuring $sized"
cmake --build "$sized" -j 2 --target talvo talvo-data-file >>"$log" 2>&1 || fail "building $sized"
grep -q "^#define TALVO_STATION_LINES 253$" "$sized/generated/build_config.h" || fail "not built for 253 station lines"
grep -q "^#define TALVO_STATIONS 86$" "$sized/generated/build_config.h" || fail "not built for 86 stations"

# Its data file is the fixture, 1,115 lines, and nothing else.
[ "$(tr -cd '\n' <"$sized/TALVO.DAT" | wc -c)" = 1115 ] || fail "TALVO.DAT of $sized is not 1,115 lines"
if [ -f "$build/fixture/TALVO.DAT" ]; then
  cmp -s "$sized/TALVO.DAT" "$build/fixture/TALVO.DAT" || fail "TALVO.DAT of $sized is not the fixture"
fi
if [ -f "$build/fixture/TALVO.ADR" ]; then
  cmp -s "$sized/TALVO.ADR" "$build/fixture/TALVO.ADR" || fail "TALVO.ADR of $sized is not the fixture's"
fi
echo "ok: the build sized 253/86 runs on the 1,115-line fixture"

for script in talvo_session listing_session; do
  [ -f "$source/tests/terminal/$script.sh" ] || continue
  sh "$source/tests/terminal/$script.sh" "$sized" "$source" || fail "$script on $sized"
done
echo "all passed"
