# Keys typed into the terminal reach the program as the PC's key codes: the
# sequences tmux sends for its keys, and raw sequences of other terminals.
. "$2/tests/terminal/session.inc"

start_probe keys 80 25 || fail "the probe did not start"

last_key() { log_of keys | grep '^key' | tail -n 1; }
last_key_is() { [ "$(last_key)" = "key $1" ]; }
# expect_key WHAT EXPECTED: the key logged next is EXPECTED (hex bytes).
expect_key() {
  if wait_for 20 last_key_is "$2"; then
    pass "$1"
  else
    fail "$1: got '$(last_key)', want 'key $2'"
  fi
  # Another key in between, so that a repeat shows as a fresh line.
  tm send-keys -t keys z
  wait_for 20 last_key_is 7a
}

# tmux's key name, the logged key.
while read -r name expected; do
  tm send-keys -t keys "$name"
  expect_key "$name" "$expected"
done <<'KEYS'
Home 00 47
Up 00 48
PPage 00 49
Left 00 4b
Right 00 4d
End 00 4f
Down 00 50
NPage 00 51
IC 00 52
DC 00 53
F1 00 3b
F2 00 3c
F3 00 3d
F4 00 3e
F5 00 3f
F6 00 40
F7 00 41
F8 00 42
F9 00 43
F10 00 44
F11 00 85
F12 00 86
Enter 0d
BSpace 08
Tab 09
Escape 1b
Space 20
a 61
H 48
C-a 01
M-x 00 2d
C-Up 00 48
S-F1 00 3b
KEYS

# Raw bytes of other terminals, and garbage: what, the logged key with _ for
# blanks, the bytes.
while read -r what expected bytes; do
  # shellcheck disable=SC2086
  tm send-keys -t keys -H $bytes
  expect_key "$what" "$(printf '%s' "$expected" | tr _ ' ')"
done <<'RAW'
rxvt-F1 00_3b 1b 5b 31 31 7e
Linux-console-F1 00_3b 1b 5b 5b 41
rxvt-Home 00_47 1b 5b 37 7e
xterm-Ctrl-Down 00_50 1b 5b 31 3b 35 42
LF-as-Enter 0d 0a
unknown-sequence 00_00 1b 5b 39 39 7a
o-umlaut 94 c3 b6
euro-sign 00_00 e2 82 ac
RAW

tm send-keys -t keys q
check "ends on q" wait_for 50 status_is keys 0

finish
