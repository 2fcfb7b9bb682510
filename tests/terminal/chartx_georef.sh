#!/bin/sh
# A georeferenced chart in the map viewer: the sample chart received through
# the encoder and decoder, calibrated from three of its grid crossings; the
# next reception shown through the JSON file decode writes beside it, the
# first through --station and --area.  The place under the cursor follows
# the arrow keys as the sample's own projection has it; g draws the grid;
# other keys do nothing; q and Esc end the viewer.
. "$2/tests/terminal/talvo.inc"
chartx=$build/chartx
fax=$build/talvo-fax
export XDG_DATA_HOME="$work/data"

cd "$work" || fail "no work folder"
"$chartx" --png sample.png || fail "--png exit status $?"
"$fax" encode sample.png -o sample.wav --lpm 240 2> encode.txt || fail "encode: $(cat encode.txt)"
"$fax" decode sample.wav -o first.png 2> decode.txt || fail "decode: $(cat decode.txt)"
# 60N 60W, 60N 20E and 40N 20W of the sample (its pole at 800,-50 of 1600 x
# 1120, 1740 units from the pole to the equator, 20W down the middle) on the
# received chart, 1809 pixels wide.
"$fax" georef first.png --projection polar --point 565.7,307.2=60N,60W \
  --point 1243.3,307.2=60N,20E --point 904.5,761.4=40N,20W --save Sample NATL > fit.txt ||
  fail "georef: $(cat fit.txt)"
"$fax" decode sample.wav -o next.png --station Sample --area NATL 2> next.txt || fail "decode: $(cat next.txt)"
[ -s next.json ] || fail "no next.json: $(cat next.txt)"

# The sample's place at a pixel of the received chart, to a hundredth of a degree.
place() {
  python3 -c "
import math
x, y = $1 * 1600 / 1809, $2
dx, dy = x - 800, y + 50
lat = 90 - 2 * math.degrees(math.atan(math.hypot(dx, dy) / 1740))
lon = -20 + math.degrees(math.atan2(dx, dy))
print('%.2f %.2f' % (lat, lon))"
}
# The status row's place as decimal degrees.
shown() {
  screen | tail -1 | python3 -c "
import re, sys
m = re.search(r\"(\d+)°(\d+\.\d)'([NS])\s+(\d+)°(\d+\.\d)'([EW])\", sys.stdin.read())
if not m: sys.exit(1)
lat = (int(m[1]) + float(m[2]) / 60) * (1 if m[3] == 'N' else -1)
lon = (int(m[4]) + float(m[5]) / 60) * (1 if m[6] == 'E' else -1)
print('%.2f %.2f' % (lat, lon))"
}
# near A B: two places within 0.05° of each other.
near() {
  python3 -c "
import sys
a, b = '$1'.split(), '$2'.split()
sys.exit(0 if all(abs(float(p) - float(q)) <= 0.05 for p, q in zip(a, b)) else 1)"
}
view() {
  session=$1
  shift
  tmux -L "$sock" -u -f /dev/null new-session -d -x 100 -y 30 -s "$session" \
    "cd '$work' && env TERM=tmux-256color '$chartx' --picture=symbols $*; echo \$? > '$work/$session.status'; sleep 30"
  wait_for "arrows: cursor" 10
}

view sidecar next.png
# The cursor starts at the middle of the chart; a step is a hundredth of its width.
got=$(shown) || fail "no place on the status row"
near "$got" "$(place 904.5 560)" || fail "at the middle: $got, not $(place 904.5 560)"
keys Right Right Right Right Right Up Up
sleep 0.5
got=$(shown) || fail "no place after the arrows"
near "$got" "$(place 994.95 523.82)" || fail "five right and two up: $got, not $(place 994.95 523.82)"
keys g
wait_for "g: grid off" 5
keys x Enter Space
sleep 0.5
[ -s "$work/sidecar.status" ] && fail "a key other than q or Esc ended the georeferenced viewer"
keys q
wait_file "$work/sidecar.status" 5 "q did not end the viewer"
[ "$(cat "$work/sidecar.status")" = 0 ] || fail "exit status $(cat "$work/sidecar.status")"
echo "ok: next.json: the place under the cursor, the grid on g, other keys do nothing, q ends"

view calibrated --station Sample --area NATL first.png
got=$(shown) || fail "no place on the status row"
near "$got" "$(place 904.5 560)" || fail "--station --area, at the middle: $got"
keys Escape
wait_file "$work/calibrated.status" 5 "Esc did not end the viewer"
[ "$(cat "$work/calibrated.status")" = 0 ] || fail "exit status $(cat "$work/calibrated.status")"
echo "ok: --station and --area find the calibration; Esc ends"

"$chartx" --station Sample first.png 2> usage.txt
[ $? = 2 ] || fail "--station without --area is no usage error"
"$chartx" --station Nowhere --area 1 first.png 2> none.txt
[ $? = 1 ] && grep -q "no calibration for Nowhere area 1" none.txt || fail "an unknown calibration: $(cat none.txt)"
echo "ok: --station without --area, a calibration not kept"
