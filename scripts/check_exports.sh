#!/usr/bin/env bash
# Compares the export names of the DLL (objdump -p) with the .def file's names
# stripped of their stdcall decorations.
set -euo pipefail
dll=$1 def=$2
exported=$(i686-w64-mingw32-objdump -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF} t&&/^$/{t=0}' | sort)
wanted=$(awk 'f&&NF{sub(/@[0-9]+$/,"",$1);print $1} /^EXPORTS/{f=1}' "$def" | sort)
if [ "$exported" != "$wanted" ]; then
  echo "export table differs from $def:"; diff <(echo "$wanted") <(echo "$exported") || true
  exit 1
fi
if grep -q '@' <<<"$exported"; then echo "decorated export names"; exit 1; fi
echo "export names: $(wc -l <<<"$exported") plain names match the .def"
