#!/usr/bin/env bash
# The programs start without GDAL: neither links it, and the module that reads
# georeferenced maps does. Every symbol of the core the module leaves undefined is one the
# programs export, so loading it binds (the module uses the program's own core); so do
# the tests and benchmarks that read maps, which may link GDAL themselves.
#   gdal_module_test.sh MODULE PROGRAM... [--also EXECUTABLE...]
set -uo pipefail
module=$1
shift
programs=()
while [ $# -gt 0 ] && [ "$1" != --also ]; do
  programs+=("$1")
  shift
done
[ $# -gt 0 ] && shift
others=("$@")
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

needed "$module" | grep -q '^libgdal' || fail "$(basename "$module") does not link libgdal"
# What the module's own libraries define, and what is left for the program to give.
provided=$(mktemp)
trap 'rm -f "$provided"' EXIT
for lib in $(ldd "$module" | awk '{for (i = 1; i <= NF; i++) if ($i ~ /^\//) print $i}'); do
  nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//'
done | sort -u >"$provided"
wanted=$(nm -D --undefined-only "$module" | awk '{print $2}' | sed 's/@.*//' | sort -u |
  comm -23 - "$provided" | grep -v '^_*\(gmon_start\|ITM_\|cxa_finalize\)' || true)
[ -n "$wanted" ] || fail "$(basename "$module") takes nothing of the core (is it built apart?)"

for program in "${programs[@]}"; do
  if needed "$program" | grep -q '^libgdal'; then fail "$(basename "$program") links libgdal"; fi
done
for program in "${programs[@]}" "${others[@]}"; do
  [ -n "$program" ] || continue  # a benchmark this build leaves out
  name=$(basename "$program")
  exported=$(nm -D --defined-only "$program" | awk '{print $3}' | sort -u)
  missing=$(comm -23 <(echo "$wanted") <(echo "$exported"))
  [ -z "$missing" ] || fail "$name does not export what the module needs: $(echo $missing | c++filt | head -c 400)"
done
[ "$failures" -eq 0 ] && echo "PASS"
exit $((failures > 0))
