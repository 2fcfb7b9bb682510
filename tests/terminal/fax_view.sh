#!/bin/sh
# talvo-fax decode --view as its users run it, on a signal piped in as it is
# "received": the chart grows on the screen while the audio comes, stays
# shown after the end until a key, and Ctrl-C in the middle keeps the part
# received; the terminal is given back as it was either way. Then the same
# live from a sound server (a pulseaudio of the test's own), ended by a key
# and by Ctrl-C.
. "$2/tests/terminal/talvo.inc"
source=$2
fax=$build/talvo-fax
pulse=""
player=""
# The sound server and its player end with the rest.
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null
  [ -n "$pulse" ] && kill "$pulse" 2>/dev/null && wait "$pulse" 2>/dev/null
  rm -rf "$work"
}
session=none

# A strip of the sample chart (1600 x 200) sent at 240 lines a minute: about
# 90 s of audio, as raw 16-bit PCM without the WAV header.
"$fax" encode "$source/tests/fixtures/chart_strip.png" -o "$work/strip.wav" --lpm 240 || fail "encode: status $?"
tail -c +45 "$work/strip.wav" > "$work/strip.raw"
size=$(wc -c < "$work/strip.raw")
# feed SESSION: the first two thirds at once (start, phasing and part of the
# picture), the rest once SESSION/go exists.
cat > "$work/feed.py" <<'PY'
import os, sys, time
raw, go = sys.argv[1], sys.argv[2]
data = open(raw, "rb").read()
cut = len(data) * 2 // 3 // 2 * 2
sys.stdout.buffer.write(data[:cut])
sys.stdout.buffer.flush()
while not os.path.exists(go):
    time.sleep(0.05)
sys.stdout.buffer.write(data[cut:])
PY

# The rows of the screen that hold braille cells.
picture_rows() { screen | python3 -c 'import sys; print(sum(any(0x2800 <= ord(c) <= 0x28FF for c in l) for l in sys.stdin))'; }
# view SESSION [DECODE]: talvo-fax DECODE (by default: the signal piped in)
# with --view in a 200 x 60 terminal. The shell catches the Ctrl-C a key
# sends to the whole process group, which would otherwise end it before it
# has written the status, now and then.
view() {
  session=$1
  decode=${2:-"python3 ../feed.py ../strip.raw go | env TERM=tmux-256color '$fax' decode - --view -o chart.png"}
  mkdir "$work/$1"
  tmux -L "$sock" -u -f /dev/null new-session -d -x 200 -y 60 -s "$1" \
    "cd '$work/$1' && trap : INT && stty -g > before.txt; echo before-view; $decode 2> err.txt; echo \$? > status.txt; stty -g > after.txt; sleep 30"
}
# The waits are long for a loaded machine (a sanitizer build on two cores);
# each ends as soon as what it waits for is there.
await_rows() {  # await_rows TEST: until the picture's row count passes `test`
  n=0
  while ! [ "$(picture_rows)" "$@" ]; do
    n=$((n + 1))
    [ "$n" -gt 300 ] && fail "picture rows $(picture_rows), not $*"
    sleep 0.1
  done
}
ended() {
  wait_file "$work/$session/status.txt" 30 "talvo-fax did not end"
  sleep 0.2
  [ "$(cat "$work/$session/status.txt")" = 0 ] || fail "exit status $(cat "$work/$session/status.txt"): $(cat "$work/$session/err.txt")"
  cmp -s "$work/$session/before.txt" "$work/$session/after.txt" || fail "terminal modes changed"
  [ "$(tmux -L "$sock" display -p -t "$session" '#{alternate_on}#{cursor_flag}')" = 01 ] ||
    fail "alternate screen not left or cursor hidden"
  screen | grep -q "before-view" || fail "the shell's screen did not come back"
}
# The height of a PNG file, from its header.
png_height() { od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# 1809 x 200 pixels in cells twice as tall as wide fill 200 columns and 11
# rows once whole; two thirds of the audio hold about half the picture.
view grow
await_rows -ge 3
sleep 0.5
part=$(picture_rows)
[ "$part" -lt 11 ] || fail "$part rows shown before the rest of the signal came"
touch "$work/grow/go"
await_rows -eq 11
sleep 1
[ "$(picture_rows)" = 11 ] || fail "the whole chart is not kept on the screen after the end"
tmux -L "$sock" send-keys -t grow q
ended
grep -q "chart.png: 1809 x 200" "$work/grow/err.txt" || fail "no chart written: $(cat "$work/grow/err.txt")"
[ "$(png_height "$work/grow/chart.png")" = 200 ] || fail "chart.png is $(png_height "$work/grow/chart.png") rows high"
echo "ok: the chart grows from $part to 11 rows while the signal comes, stays until a key, is written whole"

view stop
await_rows -ge 3
tmux -L "$sock" send-keys -t stop C-c
ended
height=$(png_height "$work/stop/chart.png")
[ "$height" -gt 0 ] && [ "$height" -lt 200 ] || fail "Ctrl-C: chart.png is $height rows high: $(cat "$work/stop/err.txt")"
echo "ok: Ctrl-C ends the reception, keeps the $height rows received and gives the terminal back"

# The terminal going away (its window closed) while the chart waits for a
# key: talvo-fax ends as on SIGHUP, instead of waiting on for ever.
touch "$work/go-now"
view hangup "python3 ../feed.py ../strip.raw ../go-now | env TERM=tmux-256color '$fax' decode - --view -o '$work/hangup/chart.png'"
await_rows -eq 11
tmux -L "$sock" kill-session -t hangup
session=none
n=0
while pid=$(pgrep -f "decode - --view -o $work/hangup/chart.png"); do
  n=$((n + 1))
  # Up to 90 s: the sanitizer build on a loaded machine is slow to write the chart.
  if [ "$n" -gt 900 ]; then
    kill -KILL $pid
    fail "talvo-fax did not end when its terminal went away"
  fi
  sleep 0.1
done
# (The chart was whole and written at its stop signal before the hang-up.)
[ "$(png_height "$work/hangup/chart.png")" = 200 ] || fail "hangup: chart.png is $(png_height "$work/hangup/chart.png") rows high"
echo "ok: the terminal going away ends the view, the chart written"

# Live: the strip's picture (after the start signal and the 30 s of phasing)
# played into the server's null sink, recorded from its monitor and decoded
# at once (no start signal waited for), so rows come from the first seconds.
if PULSE_SERVER="unix:$work/none" "$fax" decode --device 2>&1 | grep -q "built without live capture"; then
  echo "ok: built without live capture: --device --view not run"
  exit 0
fi
command -v pulseaudio >/dev/null && command -v pacat >/dev/null || fail "pulseaudio and pacat are missing (tools/ensure-deps test installs them)"
mkdir "$work/pulse-run"
HOME="$work" XDG_RUNTIME_DIR="$work/pulse-run" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --load="module-null-sink sink_name=fax rate=11025 channels=1" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" > "$work/pulse.log" 2>&1 &
pulse=$!
n=0
while [ ! -S "$work/pulse.sock" ]; do
  n=$((n + 1))
  [ "$n" -gt 100 ] && fail "pulseaudio did not start: $(cat "$work/pulse.log")"
  sleep 0.05
done
server="unix:$work/pulse.sock"
tail -c +$((35 * 11025 * 2 + 1)) "$work/strip.raw" > "$work/picture.raw"
PULSE_SERVER=$server pacat --device=fax --raw --format=s16le --rate=11025 --channels=1 "$work/picture.raw" 2> "$work/pacat.log" &
player=$!
# The sessions have the tmux server's environment: the sound server is named in the command.
live="env TERM=tmux-256color PULSE_SERVER='$server' '$fax' decode --device=fax.monitor --no-start --lpm 240 --view -o chart.png"
for end in q C-c; do
  view "live-$end" "$live"
  await_rows -ge 1
  tmux -L "$sock" send-keys -t "$session" "$end"
  ended
  height=$(png_height "$work/$session/chart.png")
  [ "$height" -gt 0 ] || fail "--device, $end: chart.png is $height rows high: $(cat "$work/$session/err.txt")"
  case $end in q) why="a key" ;; *) why="reception stopped" ;; esac
  grep -q "ended by $why\$" "$work/$session/err.txt" || fail "--device, $end: not ended by $why: $(cat "$work/$session/err.txt")"
  echo "ok: --device --view draws the chart as it is recorded; $end ends it, keeps $height rows, gives the terminal back"
done

# A sound server that stops sending: a key still ends the view at once,
# not when the time limit (10 s by default) runs out.
view live-silent "$live"
await_rows -ge 1
kill -STOP "$pulse"
sleep 0.5  # the samples on their way are read: talvo-fax waits for more
typed=$(date +%s%N)
tmux -L "$sock" send-keys -t "$session" q
n=0
while [ ! -s "$work/$session/status.txt" ] && [ "$n" -lt 300 ]; do
  n=$((n + 1))
  sleep 0.1
done
took_ms=$((($(date +%s%N) - typed) / 1000000))
kill -CONT "$pulse"
ended
[ "$took_ms" -lt 5000 ] || fail "--device with a silent server: q took $took_ms ms to end the view"
echo "ok: a key ends the view while the sound server sends nothing ($took_ms ms)"
