#!/usr/bin/env bash
# The manual pages format without a warning and name every option and command their
# program's --help names. Skips (77) without groff.
#   man_pages_test.sh resources/man PKUREVO PKUREVO_TOOL
set -uo pipefail
man=$1
program=$2
tool=$3
command -v groff >/dev/null || { echo "SKIP: no groff"; exit 77; }
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
# The page as a reader sees it, hyphens and all, on one long line per paragraph.
rendered() { LC_ALL=C.UTF-8 groff -k -man -Tutf8 -P-cbou -rLL=400n "$1" 2>/dev/null | tr -s ' '; }

for page in "$man/pkurevo.1" "$man/pkurevo-tool.1"; do
  warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page") warns: $warnings"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT EXAMPLES; do
    grep -q "^\.SH $section" "$page" || fail "$(basename "$page") has no $section"
  done
done

page=$(rendered "$man/pkurevo.1")
help=$(env -u DISPLAY "$program" --help) || fail "pkurevo --help fails"
for option in $(grep -oE -- '--?[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -qF -- "$option" <<<"$page" || fail "pkurevo.1 lacks $option"
done
for name in KUREVO_DOCUMENTS KUREVO_SOUNDS XDG_CONFIG_HOME XDG_STATE_HOME pKurevo.conf; do
  grep -qF "$name" <<<"$page" || fail "pkurevo.1 lacks $name"
done

page=$(rendered "$man/pkurevo-tool.1")
help=$("$tool" --help) || fail "pkurevo-tool --help fails"
# Each command line of the help (its words before the first argument in capitals or option).
while read -r command; do
  grep -qF -- "$command" <<<"$page" || fail "pkurevo-tool.1 lacks the command $command"
done < <(grep -E '^  [a-z]' <<<"$help" | sed -E 's/^  //; s/ ([A-Z[]|--).*//')
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -qF -- "$option" <<<"$page" || fail "pkurevo-tool.1 lacks $option"
done

# The speech helper's page names every variable the script reads.
page=$man/pkurevo-speak.1
warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "pkurevo-speak.1 warns: $warnings"
speak=$(dirname "$man")/../scripts/pkurevo-speak
for name in $(grep -oE 'PKUREVO_[A-Z_]+' "$speak" | sort -u); do
  grep -qF "$name" <<<"$(rendered "$page")" || fail "pkurevo-speak.1 lacks $name"
done

[ "$failures" = 0 ] && echo "manual pages pass" || echo "$failures failed"
[ "$failures" = 0 ]
