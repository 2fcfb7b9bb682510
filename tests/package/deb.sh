#!/bin/sh
# The Debian package, built into a folder of its own from this build: its
# control fields and its contents.  Skipped without dpkg-deb, dpkg-shlibdeps or file.
set -u
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/talvo-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() {
  what=$1
  shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
set -- "$work"/talvo_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { ls "$work"; echo "FAIL: not exactly one talvo_*.deb"; exit 1; }
deb=$1

field() { dpkg-deb -f "$deb" "$1"; }
version=$("$build/talvo" --version | sed 's/^talvo //')
check "Package is talvo" [ "$(field Package)" = talvo ]
check "Version is the program's ($version)" [ "$(field Version)" = "$version" ]
check "file named by name, version and architecture" \
  [ "$(basename "$deb")" = "talvo_${version}_$(dpkg --print-architecture).deb" ]
check "Architecture is this machine's" [ "$(field Architecture)" = "$(dpkg --print-architecture)" ]
check "Section is hamradio" [ "$(field Section)" = hamradio ]
check "a Maintainer with an address" sh -c "dpkg-deb -f '$deb' Maintainer | grep -q '<.*@.*>'"
# dpkg-shlibdeps found the C library and the terminfo library the program links.
depends=$(field Depends)
check "Depends names libc6 ($depends)" sh -c "echo '$depends' | grep -q 'libc6 (>='"
check "Depends names the terminfo library" sh -c "echo '$depends' | grep -q 'libtinfo6'"
# talvo-fax's modules load the georeferencing, sound server and viewer
# libraries: dpkg-shlibdeps reads them from the modules.
for package in libproj libchafa0; do
  check "Depends names $package" sh -c "echo '$depends' | grep -q '$package'"
done
[ -f "$build/talvo-fax-pulse.so" ] && check "Depends names libpulse0" sh -c "echo '$depends' | grep -q 'libpulse0'"
check "a summary and a long description" sh -c "[ \$(dpkg-deb -f '$deb' Description | wc -l) -gt 2 ]"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's,/$,,' >"$work/contents"
for path in ./usr/bin/talvo ./usr/bin/talvo-dat ./usr/bin/chartx ./usr/bin/talvo-fax ./usr/share/talvo/TALVO.DAT \
  ./usr/share/man/man1/talvo.1.gz ./usr/share/man/man1/talvo-dat.1.gz ./usr/share/man/man1/chartx.1.gz \
  ./usr/share/man/man1/talvo-fax.1.gz ./usr/share/systemd/user/talvo-receive.service \
  ./usr/share/doc/talvo/copyright ./usr/share/doc/talvo/changelog.gz \
  ./usr/lib/talvo/talvo-fax-georef.so ./usr/lib/talvo/talvo-fax-view.so; do
  check "holds $path" grep -qx -- "$path" "$work/contents"
done
[ -f "$build/TALVO.ADR" ] && check "holds the address file" grep -qx ./usr/share/talvo/TALVO.ADR "$work/contents"
[ -f "$build/TALVO.FRQ" ] && check "holds the frequency facts file" grep -qx ./usr/share/talvo/TALVO.FRQ "$work/contents"
[ -f "$build/TALVO.MAP" ] && check "holds the map areas file" grep -qx ./usr/share/talvo/TALVO.MAP "$work/contents"
check "holds the station source" grep -qx ./usr/share/talvo/stations.txt "$work/contents"
check "nothing outside /usr" sh -c "! grep -v -e '^\./usr\$' -e '^\./usr/' -e '^\.\$' '$work/contents'"
check "programs executable by all" sh -c "dpkg-deb -c '$deb' | grep ' ./usr/bin/talvo\$' | grep -q '^-rwxr-xr-x'"
check "the receive unit runs the installed talvo" \
  sh -c "dpkg-deb --fsys-tarfile '$deb' | tar xOf - ./usr/share/systemd/user/talvo-receive.service | grep -qx 'ExecStart=/usr/bin/talvo receive --device'"
check "copyright names the station data's sources" \
  sh -c "dpkg-deb --fsys-tarfile '$deb' | tar xOf - ./usr/share/doc/talvo/copyright | grep -q 'National Weather Service'"

[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
[ "$failures" -eq 0 ]
