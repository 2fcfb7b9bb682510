#!/bin/sh
# The real program in a real terminal (tmux, 80x25): General Display in
# frequency order, paging to the end and back with the edge notices, each
# help window opened and closed, and back out through the main menu.  Only
# the screens' fixed texts are looked for, so any station data will do.
. "$2/tests/terminal/talvo.inc"
# The QRG column of the listing's first row (screen row 8).
first_qrg() { screen | sed -n 8p | cut -c44-52; }

start_talvo "$work/run"
wait_for "◄ MAIN MENU ►" 20
keys Enter
wait_for "◄ GENERAL DISPLAY MENU ►" 5
keys Enter
wait_for "Listing sorted by FREQUENCY (QRG)" 5
wait_for "Press <Space> to go back to the Main Menu or <F1> for Help" 5
screen | grep -qF "║ Station                   │QTH │QRA   │QRG     │TX-time   │Pw │Rpm/IOC ║" ||
  fail "column header missing"
top=$(first_qrg)

keys Home
wait_for "TOP Listing" 3
wait_gone "TOP Listing" 3
[ "$(first_qrg)" = "$top" ] || fail "Home on the first page moved it"

keys End
wait_for "END Listing" 3
wait_gone "END Listing" 3
[ "$(first_qrg)" = "$top" ] && fail "End did not page"
keys PageUp
sleep 0.5
screen | grep -qF "END Listing" && fail "a notice after PgUp from the end page"
keys Home
wait_for "TOP Listing" 3
wait_gone "TOP Listing" 3
[ "$(first_qrg)" = "$top" ] || fail "Home did not go back to the first page"
echo "ok: paging with the TOP and END notices"

keys F1
wait_for "◄ GENERAL DISPLAY HELP MENU ►" 3
wait_for "<Esc> = EXIT Help" 3
keys F2
wait_for "This listing shows information about all Facsimile Weather stations" 3
wait_for "in FREQUENCY (QRG) order." 3
keys F3
wait_for "STATION ABBREVIATIONS:" 3
wait_for "USCG   =  United States Coast Guard" 3
keys F4
wait_for "I(nternational) T(elecommunications) U(nion) COUNTRY (QTH) List:" 3
wait_for "UZB = Uzbekistan" 3
keys Escape
wait_for "Press <Space> to go back to the Main Menu or <F1> for Help" 3
wait_gone "COUNTRY (QTH) List:" 3
[ "$(first_qrg)" = "$top" ] || fail "the listing changed under the help windows"
echo "ok: each help window opened, Esc back to the listing"

keys Space
wait_for "◄ MAIN MENU ►" 5
keys Escape
wait_for "END  PROGRAM" 5
wait_for_exit "$work/run" 15
[ "$(exit_status "$work/run")" = 0 ] || fail "exit status $(exit_status "$work/run")"
echo "ok: back out through the main menu, terminal restored"
