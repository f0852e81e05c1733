#!/usr/bin/env bash
# The programs start without PROJ, the sound libraries and Qt's network library: none of
# them is linked, and PROJ is opened on the first conversion (the sound libraries on the
# first sound, tested beside the sound).
#   start_libraries_test.sh PROGRAM TOOL
set -uo pipefail
program=$1
tool=$2
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
for each in "$program" "$tool"; do
  linked=$(readelf -d "$each" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -E '^lib(proj|sndfile|pulse|Qt6Network)' | tr '\n' ' ')
  [ -z "$linked" ] || fail "$(basename "$each") links $linked"
done
loads=$(LD_DEBUG=files "$tool" --help 2>&1 >/dev/null | grep -o 'file=libproj[^ ]*' | head -1)
[ -z "$loads" ] || fail "pkurevo-tool --help opens $loads"
converted=$(LD_DEBUG=files "$tool" coords 35.68 139.76 --to utm 2>"${TMPDIR:-/tmp}/proj.$$")
grep -q 'file=libproj.*dynamically loaded' "${TMPDIR:-/tmp}/proj.$$" ||
  fail "the first conversion does not open PROJ"
rm -f "${TMPDIR:-/tmp}/proj.$$"
[ "$converted" = "54S 387789.174 3949165.002" ] || fail "the conversion gives '$converted'"
[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
