#!/bin/sh
# The manual pages the build installs render without a single groff warning
# and have the sections a reader looks for.  Skipped without groff.
set -u
build=$1
command -v groff >/dev/null 2>&1 || { echo "groff is missing: skipped"; exit 77; }

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for page in talvo talvo-dat chartx talvo-fax; do
  file=$build/man/$page.1
  if [ ! -f "$file" ]; then
    fail "$page(1): no $file"
    continue
  fi
  warnings=$(groff -ww -man -Tutf8 -z "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1) warns: $warnings"
  sections="NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT EXIT_STATUS EXAMPLES"
  case $page in talvo-dat | talvo-fax) ;; *) sections="$sections KEYS" ;; esac
  for section in $sections; do
    heading=$(echo "$section" | tr _ ' ')
    grep -qx ".SH $heading" "$file" || fail "$page(1) has no $heading section"
  done
  # The frequencies are the published and the dial one, as the program's
  # columns say; "carrier" would mean either.
  grep -qi "carrier" "$file" && fail "$page(1) says carrier: $(grep -ni carrier "$file" | head -1)"
  grep -q "@" "$file" && fail "$page(1) still holds a placeholder: $(grep -n @ "$file" | head -1)"
  if command -v man >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$file" 2>&1 | grep -q "^NAME" || fail "man -l does not render $page(1)"
  fi
  echo "checked: $page(1)"
done

# talvo(1), the page a reader starts from, leads to every other one.
see_also=$(sed -n '/^\.SH SEE ALSO/,/^\.SH/p' "$build/man/talvo.1" | sed 's/\\-/-/g')
for page in talvo-dat chartx talvo-fax; do
  echo "$see_also" | grep -q "^\.BR $page (1)" || fail "talvo(1) does not name $page(1) in SEE ALSO"
done

[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
[ "$failures" -eq 0 ]
