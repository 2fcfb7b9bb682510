# talvo receive run as a user runs it: --plan and --plan --json; --once with
# a source command that plays a recording made by talvo-fax encode, tuning a
# real rigctld (Hamlib's dummy rig) read back with rigctl; the fallback
# frequency; a source that fails; the archive's lock; SIGTERM while waiting;
# the sound server's null sink played into at the broadcast's start; and the
# archive's index.html loaded in headless Chromium.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/talvo-receive.XXXXXX") || exit 1
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {
  what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
for tool in rigctld rigctl python3 pulseaudio pacat; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is missing (tools/ensure-deps test installs it)"; exit 1; }
done
talvo=$build/talvo
fax=$build/talvo-fax
cd "$work" || exit 1
cp "$build/TALVO.DAT" "$build/TALVO.FRQ" .
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"

# A small chart of bars, sent at 240 lpm: start signal, phasing, 40 rows, stop.
python3 - <<'PY'
import struct, zlib
w, h = 400, 40
rows = b"".join(b"\0" + bytes(0 if (x // 40 + y // 10) % 2 else 255 for x in range(w)) for y in range(h))
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open("bars.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
                             + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
"$fax" encode bars.png -o bars.wav --lpm 240 --noise-db 20 >/dev/null 2>&1 || { echo "FAIL: encode"; exit 1; }
tail -c +45 bars.wav > bars.raw
# For the sound server, which plays it in real time: 20 s of the phasing left
# out (80 whole lines, so that the lines keep their phase), 10 s kept.
second=$((11025 * 2))
{ head -c $((5 * second)) bars.raw; tail -c +$((25 * second + 1)) bars.raw; } > bars-short.raw
head -c $((11025 * 2 * 15)) /dev/zero > silence.raw

# The plan: Cape Naval's broadcasts of the next day, each with its frequencies.
"$talvo" receive --plan --at 2026-12-21T10:00Z --station "Cape Naval" > plan.txt 2> plan.err
check "--plan: exit 0" [ $? -eq 0 ]
check "--plan: the 10:30 SFC ANAL first on ZSJ 3538.0, then its other frequencies" \
  grep -q "^2026-12-21T10:30Z-10:50Z  Cape Naval  SFC ANAL  on ZSJ 3538.0 kHz (dial 3536.1 USB), then ZSJ " plan.txt
check "--plan: a day of them" [ "$(grep -c '^2026-12-2' plan.txt)" -gt 3 ]
"$talvo" receive --plan --json --at 2026-12-21T10:00Z --station "Cape Naval" > plan.json
check "--plan --json: an array with start, end and the frequencies tried first" python3 -c '
import json, sys
plan = json.load(open("plan.json"))
first = plan[0]
assert first["station"] == "Cape Naval" and first["start"] == "2026-12-21T10:30Z" and first["take"], first
assert first["frequencies"][0] == {"callsign": "ZSJ", "khz": 3538.0, "dial_khz": 3536.1, "sideband": "USB"}, first
'
# A plan file's error names the file and the line.
mkdir -p "$XDG_CONFIG_HOME/talvo"
printf 'Cape Naval SFC-ANAL\nCape Naval SFC-ANAL fog\n' > "$XDG_CONFIG_HOME/talvo/receive.conf"
"$talvo" receive --plan > /dev/null 2> conf.err
check "a bad plan file: exit 1" [ $? -eq 1 ]
check "a bad plan file: FILE:LINE named" grep -q "^talvo: receive: $XDG_CONFIG_HOME/talvo/receive.conf:2: 'fog' is no product" conf.err
printf '# the morning chart\nCape Naval SFC-ANAL band=3-9\n' > "$XDG_CONFIG_HOME/talvo/receive.conf"
"$talvo" receive --plan --at 2026-12-21T10:00Z > conf.txt 2>&1
check "the plan file's rule chooses" grep -q "^2026-12-21T10:30Z-10:50Z  Cape Naval  SFC ANAL  on ZSJ 3538.0" conf.txt

# --once: tuned a lead time before, the source started at the start.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
rigctld -m 1 -T 127.0.0.1 -t "$port" > rigctld.log 2>&1 &
pids="$pids $!"
n=0
until rigctl -m 2 -r "127.0.0.1:$port" f > /dev/null 2>&1; do
  n=$((n + 1)); [ $n -gt 100 ] && { echo "FAIL: rigctld did not start"; exit 1; }; sleep 0.05
done
archive=$work/archive
TALVO_RIG=127.0.0.1:$port "$talvo" receive --once --at 2026-12-21T10:29:57Z --station "Cape Naval" \
  --source-command "cat '$work/bars.raw'" --archive "$archive" > once.out 2> once.err
check "--once: exit 0" [ $? -eq 0 ]
base=$archive/2026/12/21/20261221T1030Z_ZSJ_3538.0_SFC-ANAL
check "--once: the chart" [ -s "$base.png" ]
check "--once: rigctl reads back the dial frequency" [ "$(rigctl -m 2 -r "127.0.0.1:$port" f)" = 3536100 ]
check "--once: and USB" [ "$(rigctl -m 2 -r "127.0.0.1:$port" m | head -n 1)" = USB ]
check "--once: the sidecar's facts" python3 -c '
import json, sys
f = json.load(open(sys.argv[1]))
assert f["station"] == "Cape Naval" and f["callsign"] == "ZSJ" and f["khz"] == 3538.0 and f["dial_khz"] == 3536.1, f
assert f["product"] == "SFC ANAL" and f["scheduled_start"] == "2026-12-21T10:30Z" and f["lpm"] == 240 and f["ioc"] == 576, f
assert f["stop_signal"] and f["phased"] and 38 <= f["rows"] <= 42 and 17 < f["snr_db"] < 23, f
assert f["received_start"] == "2026-12-21T10:30:00Z", f
' "$base.json"
check "--once: latest/ links to it, relatively" [ "$(readlink "$archive/latest/Cape_Naval_SFC_ANAL.png")" = "../2026/12/21/20261221T1030Z_ZSJ_3538.0_SFC-ANAL.png" ]
check "--once: index.html names it" grep -q "20261221T1030Z_ZSJ_3538.0_SFC-ANAL.thumb.png" "$archive/index.html"
check "--once: nothing on standard output" [ ! -s once.out ]
check "--once: the log says it tuned" grep -q "^talvo: 2026-12-21T10:29:5[78]Z 10:30Z Cape Naval SFC ANAL: tuned 127.0.0.1:$port to 3536.1 kHz USB$" once.err
check "--once: plain log lines, no escapes" sh -c "! grep -q \"\$(printf '\\033')\" once.err"

# The fallback: nothing on the first frequency within --give-up, the chart on the next.
set -- $(python3 -c '
import json
f = json.load(open("plan.json"))[0]["frequencies"]
print("%.1f %.1f %.1f" % (f[0]["khz"], f[1]["khz"], f[1]["dial_khz"]))')
TALVO_RIG=127.0.0.1:$port "$talvo" receive --once --at 2026-12-21T10:29:58Z --station "Cape Naval" --give-up 10 \
  --source-command "if [ \"\$TALVO_KHZ\" = $1 ]; then cat '$work/silence.raw'; sleep 600; else cat '$work/bars.raw'; fi" \
  --archive "$archive" 2> fallback.err
check "fallback: exit 0" [ $? -eq 0 ]
check "fallback: logged" grep -q "no fax signal within 10 s on ZSJ $1 kHz; trying ZSJ $2 kHz" fallback.err
check "fallback: the chart from the second frequency" [ -s "$archive/2026/12/21/20261221T1030Z_ZSJ_$2_SFC-ANAL.png" ]
check "fallback: rigctl reads back its dial frequency" \
  [ "$(rigctl -m 2 -r "127.0.0.1:$port" f)" = "$(echo "$3" | awk '{ printf "%d", $1 * 1000 + 0.5 }')" ]

# A source that fails: logged with what it said, the broadcast missed.
"$talvo" receive --once --at 2026-12-21T10:29:59Z --station "Cape Naval" \
  --source-command "echo 'usb_claim_interface error -6' >&2; exit 1" --archive "$work/failing" 2> failing.err
check "failing source: exit 0 after the miss" [ $? -eq 0 ]
check "failing source: what it said" grep -q "10:30Z Cape Naval SFC ANAL: missed: the source ended (exit 1): usb_claim_interface error -6" failing.err

# One receiver an archive; SIGTERM while it sleeps ends it at once, exit 0.
"$talvo" receive --at 2026-12-21T10:51Z --station "Cape Naval" --source-command "cat /dev/null" \
  --archive "$archive" 2> sleeper.err &
sleeper=$!
pids="$pids $sleeper"
n=0
until grep -q "receiving into" sleeper.err 2>/dev/null; do n=$((n + 1)); [ $n -gt 100 ] && break; sleep 0.05; done
"$talvo" receive --station "Cape Naval" --source-command "cat /dev/null" --archive "$archive" 2> second.err
check "a second receive on the archive: exit 1" [ $? -eq 1 ]
check "a second receive on the archive: refused by the lock" grep -q "the archive $archive is in use by another talvo receive" second.err
kill -TERM $sleeper
wait $sleeper
check "SIGTERM while waiting: exit 0" [ $? -eq 0 ]

# The sound server: a null sink of our own, the recording played into it once
# the receiver has started recording its monitor.
mkdir "$work/pulse-run"
XDG_RUNTIME_DIR="$work/pulse-run" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --load="module-null-sink sink_name=fax rate=11025 channels=1" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse.sock" > pulse.log 2>&1 &
pids="$pids $!"
n=0
until [ -S "$work/pulse.sock" ]; do n=$((n + 1)); [ $n -gt 100 ] && { fail "pulseaudio did not start"; break; }; sleep 0.05; done
export PULSE_SERVER=unix:$work/pulse.sock
# (Its time limit: the monitor sends silence after the recording, which would
# otherwise hold it to the broadcast's end.)
timeout 120 "$talvo" receive --once --at 2026-12-21T10:29:59Z --station "Cape Naval" --device=fax.monitor \
  --archive "$work/sound" 2> sound.err &
receiver=$!
pids="$pids $receiver"
n=0
until grep -q "receiving on" sound.err 2>/dev/null; do n=$((n + 1)); [ $n -gt 200 ] && break; sleep 0.05; done
sleep 0.5
pacat --device=fax --raw --format=s16le --rate=11025 --channels=1 bars-short.raw 2> pacat.log
wait $receiver
check "sound server: exit 0" [ $? -eq 0 ]
check "sound server: the chart to the stop signal" python3 -c '
import json, sys
f = json.load(open(sys.argv[1]))
assert f["stop_signal"] and 37 <= f["rows"] <= 43, f
' "$work/sound/2026/12/21/20261221T1030Z_ZSJ_3538.0_SFC-ANAL.json"
unset PULSE_SERVER

# The page in a real browser: it loads without errors and shows every chart.
if [ -x /usr/bin/chromium ] && [ -x /usr/bin/chromedriver ]; then
  check "index.html in headless Chromium: every chart shown, no errors" \
    python3 "$src/tests/terminal/receive_page.py" "$archive/index.html" 2
else
  fail "chromium and chromium-driver are missing (tools/ensure-deps test installs them)"
fi

[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
[ "$failures" -eq 0 ]
