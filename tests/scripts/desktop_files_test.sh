#!/usr/bin/env bash
# The file manager's view of pKurevo: the type file and the icons are well-formed XML, the
# desktop entry validates and claims every type, and a database built from the type file
# names a track, the two landmark files and nothing else. Skips (77) without xmllint.
#   desktop_files_test.sh resources/desktop
set -uo pipefail
desktop=$1
command -v xmllint >/dev/null || { echo "SKIP: no xmllint"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
types=(application/x-pkurevo-track application/x-pkurevo-landmarks-mm4
  application/x-pkurevo-landmarks-mm5)

for file in "$desktop/pkurevo-mime.xml" "$desktop"/*.svg "$desktop"/mimetypes/*.svg; do
  xmllint --noout "$file" || fail "$file is not well-formed"
done
for type in "${types[@]}"; do
  [ -f "$desktop/mimetypes/${type/\//-}.svg" ] || fail "no icon ${type/\//-}.svg for $type"
  grep -q "<comment xml:lang=\"ja\">" <(sed -n "\|type=\"$type\"|,\|</mime-type>|p" \
    "$desktop/pkurevo-mime.xml") || fail "$type has no Japanese comment"
done

# The software centre's entry validates, launches this desktop entry and provides every type
# the entry claims.
metainfo=$desktop/pkurevo.metainfo.xml
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli rejects $metainfo"
fi
grep -qF '<launchable type="desktop-id">pkurevo.desktop</launchable>' "$metainfo" ||
  fail "$metainfo does not launch pkurevo.desktop"

entry=$desktop/pkurevo.desktop
mimetypes=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n')
for type in "${types[@]}" application/gpx+xml; do
  grep -qF "<mediatype>$type</mediatype>" "$metainfo" || fail "$metainfo lacks $type"
  grep -qxF "$type" <<<"$mimetypes" || fail "the desktop entry's MimeType lacks $type"
done
if command -v desktop-file-validate >/dev/null; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"
else
  echo "note: no desktop-file-validate, the entry is not validated"
fi

if ! command -v update-mime-database >/dev/null; then
  echo "note: no update-mime-database, the types are not looked up"
else
  mkdir -p "$work/share/mime/packages" "$work/files"
  cp "$desktop/pkurevo-mime.xml" "$work/share/mime/packages/pkurevo.xml"
  XDG_DATA_DIRS="$work/share" update-mime-database "$work/share/mime" || fail "update-mime-database refuses the type file"
  head -c 96004 /dev/zero >"$work/files/walk.mmm"
  printf 'x' >"$work/files/marks.mm4"
  printf '1\r\n' >"$work/files/marks.mm5"
  printf 'x' >"$work/files/walk.mmx"
  # file | the type it must have (by gio, else by the generated globs)
  while IFS='|' read -r file want; do
    if command -v gio >/dev/null; then
      got=$(XDG_DATA_HOME="$work/share" XDG_DATA_DIRS="$work/share" \
        gio info -a standard::content-type "$work/files/$file" 2>/dev/null |
        sed -n 's/^ *standard::content-type: //p')
    else
      got=$(awk -F: -v f="$file" '!/^#/ { p = $3; sub(/^\*/, "", p);
        if (length(f) >= length(p) && substr(f, length(f) - length(p) + 1) == p) { print $2; exit } }' \
        "$work/share/mime/globs2")
    fi
    case $want in
      not-ours) [[ "$got" != application/x-pkurevo-* ]] || fail "$file is taken as $got" ;;
      *) [ "$got" = "$want" ] || fail "$file is ${got:-of no type}, not $want" ;;
    esac
  done <<'CASES'
walk.mmm|application/x-pkurevo-track
marks.mm4|application/x-pkurevo-landmarks-mm4
marks.mm5|application/x-pkurevo-landmarks-mm5
walk.mmx|not-ours
CASES
fi

[ "$failures" = 0 ] && echo "desktop files pass" || echo "$failures failed"
[ "$failures" = 0 ]
