#!/usr/bin/env bash
# Builds the native libFuzzer driver of the GIF and JPEG decoders (with the
# address and undefined-behaviour sanitizers), seeds it with the decoder
# fixtures and hostile variants of them, and runs it for a bounded time.
# Exit 77 (skipped) when the host has no compiler for it.
#   scripts/decoder_fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build}/native
seconds=${2:-60}
command -v clang++ >/dev/null || { echo "decoder fuzz: no clang++ on this host"; exit 77; }
mkdir -p "$out/decoder_corpus"
exe=$out/decoder_fuzz
d=$root/objects/decoders
if ! clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root" \
    "$root/tests/native/decoder_fuzz.cpp" "$d/gif_decoder.cpp" "$d/jpg_decoder.cpp" "$d/decoder_core.cpp" \
    "$d/jpg_tables.cpp" -o "$exe" 2>"$out/decoder_build.log"; then
  if grep -q "fuzzer" "$out/decoder_build.log"; then echo "decoder fuzz: no libFuzzer on this host"; exit 77; fi
  cat "$out/decoder_build.log"; exit 1
fi
cp "$root"/tests/objects/decoder_fixtures/*.gif "$root"/tests/objects/decoder_fixtures/*.jpg "$out/decoder_corpus/"
# Hostile seeds: huge screens and frames, code sizes out of range, 0xFF floods.
printf 'GIF89a\xff\xff\xff\xff\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00;' >"$out/decoder_corpus/huge.gif"
for cs in 00 01 09 0c 0f; do
  printf "GIF89a\\x02\\x00\\x01\\x00\\x80\\x00\\x00\\x00\\x00\\x00\\xff\\xff\\xff,\\x00\\x00\\x00\\x00\\x02\\x00\\x01\\x00\\x00\\x$cs\\x02\\x4c\\x01\\x00;" >"$out/decoder_corpus/code$cs.gif"
done
printf '\xff\xd8\xff\xc0\x00\x11\x08\xff\xff\xff\xff\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00\xff\xd9' >"$out/decoder_corpus/huge.jpg"
head -c 600 /dev/zero | tr '\0' '\377' | { printf '\xff\xd8'; cat; } >"$out/decoder_corpus/flood.jpg"
"$exe" -max_total_time="$seconds" -max_len=16384 -timeout=2 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -print_final_stats=1 -artifact_prefix="$out/decoder-" "$out/decoder_corpus" 2>&1 | tail -6
