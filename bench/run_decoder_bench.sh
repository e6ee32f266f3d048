#!/usr/bin/env bash
# The decoder benchmark beside the reference decoder, on one machine: makes the
# files, runs bench/decoder_bench.exe under Wine and bench/reference_decode.py
# (JPEG with and without SIMD), and prints the figures and the ratios.
#   bench/run_decoder_bench.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
files=$build/bench
python3=/usr/bin/python3
$python3 "$root/tools/make_decoder_fixtures.py" --bench "$files"
source "$root/scripts/env.sh" >/dev/null
ours=$(wine "$build/decoder_bench.exe" "$files" 2>/dev/null | tr -d '\r')
simd=$($python3 "$root/bench/reference_decode.py" "$files")
plain=$(JSIMD_FORCENONE=1 $python3 "$root/bench/reference_decode.py" "$files")
echo "$ours"
echo "reference (SIMD):    $simd" | tr '\n' ' '; echo
echo "reference (no SIMD): $plain" | tr '\n' ' '; echo
j=$(awk '/^jpeg/{print $2}' <<<"$ours"); g=$(awk '/^gif/{print $2}' <<<"$ours")
rj=$(awk '/^jpeg/{print $2}' <<<"$plain"); rs=$(awk '/^jpeg/{print $2}' <<<"$simd")
rg=$(awk '/^gif/{print $2}' <<<"$plain")
awk -v j="$j" -v rj="$rj" -v rs="$rs" -v g="$g" -v rg="$rg" 'BEGIN {
  printf "jpeg ratio %.2f against no SIMD (target <= 3), %.2f against SIMD\n", j / rj, j / rs
  printf "gif ratio %.2f per file (target <= 2)\n", (g / 5) / rg }'
