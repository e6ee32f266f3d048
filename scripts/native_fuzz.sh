#!/usr/bin/env bash
# Builds the native libFuzzer drivers of the code that keeps the platform out
# (with the address and undefined-behaviour sanitizers) and runs each for a
# bounded time.  Exit 77 (skipped) when the host has no compiler for it.
#   scripts/native_fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build}/native
seconds=${2:-20}
command -v clang++ >/dev/null || { echo "native fuzz: no clang++ on this host"; exit 77; }
mkdir -p "$out/corpus"
exe=$out/picture_checks_fuzz
if ! clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" \
    "$root/tests/native/picture_checks_fuzz.cpp" "$root/objects/decoders/picture_checks.cpp" "$root/objects/quantize.cpp" -o "$exe" 2>"$out/build.log"; then
  if grep -q "fuzzer" "$out/build.log"; then echo "native fuzz: no libFuzzer on this host"; exit 77; fi
  cat "$out/build.log"; exit 1
fi
# Seeds: the smallest metafile and DIB header under each check's kind byte.
printf '\x00\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00' >"$out/corpus/wmf"
printf '\x02\x28\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$out/corpus/dib"
printf '\x04c:\\pictures\\logo.bmp' >"$out/corpus/link"
printf '\x41\x42\x00\x42\x00\x10\x20\x30\x11\x21\x31\x00\x00\x90\xa0\xb0\x91\xa1\xb1\x00\x00' >"$out/corpus/quant"
"$exe" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" 2>&1 | tail -5
