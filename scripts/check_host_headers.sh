#!/usr/bin/env bash
# Host-side programs (the black-box tests, their harness and the tools) see the
# control as a host does: of the product's headers they include the public
# header foundation/vyr.h alone, directly or through their own headers.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
mapfile -t queue < <(ls tests/*/*_test.cpp tests/harness/*.c tests/harness/*.cpp tests/harness/*.h tools/*/*.c tools/*/*.cpp tools/*/*.h 2>/dev/null |
  grep -v '^tests/harness/unit_main.cpp$')
declare -A seen=()
bad=0
while ((${#queue[@]})); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${seen[$file]:-}" ] && continue
  seen[$file]=1
  while read -r inc; do
    case "$inc" in
      foundation/vyr.h) ;;
      # The control ids of the control's own dialog templates: a test that
      # fills those dialogs as a user would must name their fields.
      ui/dialog_ids.h) [[ "$file" == tests/* ]] || { echo "$file includes \"$inc\", which is no host's header"; bad=1; } ;;
      tests/* | tools/*) [ -f "$inc" ] && queue+=("$inc") ;;
      *) echo "$file includes \"$inc\", which is no host's header"; bad=1 ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
((bad == 0)) || exit 1
echo "host-side sources: ${#seen[@]} files include no internal header"
