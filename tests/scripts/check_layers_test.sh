#!/usr/bin/env bash
# The layer check refuses every include that does not point down the layers, and only those:
# a small tree of folders and a table like the one the build writes, one case per row.
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\n' 'base: base' 'maps: maps base' 'render: render maps base' \
  'dialogs: dialogs maps base' 'app: -' >"$work/layers.txt"

failures=0
total=0
# name | file to write | its include line | expected exit status | text the report must hold
while IFS='|' read -r name file line expected report; do
  rm -rf "$work/src"
  mkdir -p "$work/src"/{base,maps,render,dialogs,app}
  echo '#include "base/Text.h"' >"$work/src/maps/Surface.h"
  [ -n "$file" ] && mkdir -p "$(dirname "$work/src/$file")" &&
    printf '#pragma once\n\n%s\n' "$line" >>"$work/src/$file"
  total=$((total + 1))
  out=$(bash "$check" "$work/layers.txt" "$work/src" 2>&1)
  status=$?
  if [ "$status" != "$expected" ] || [[ "$out" != *"$report"* ]]; then
    echo "FAIL $name: exit $status (expected $expected), said: $out"
    failures=$((failures + 1))
  fi
done <<'CASES'
downward includes pass|render/Frame.h|#include "maps/Surface.h"|0|
its own folder passes|maps/Reader.cpp|#include "maps/Surface.h"|0|
system and local headers pass|maps/Reader.cpp|#include <vector>|0|
an upward include fails|maps/Reader.cpp|#include "render/Frame.h"|1|maps/Reader.cpp:3: src/maps may not include render/
an upward include in a header fails|base/Text.h|#include "maps/Surface.h"|1|base/Text.h:3: src/base may not include maps/
a sideways include fails|render/Frame.cpp|#include "dialogs/Box.h"|1|src/render may not include dialogs/
a spaced include fails|maps/Reader.cpp|#  include  "render/Frame.h"|1|src/maps may not include render/
a folder left out of the build is not checked|app/Main.cpp|#include "render/Frame.h"|0|
a folder without a layer fails|tool/Main.cpp|#include "base/Text.h"|1|src/tool has no layer
CASES

echo "$((total - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
