#!/usr/bin/env bash
# ./run.sh [FILE]                       opens FILE (or the bundled sample) in the demo host
# ./run.sh --screenshot OUT.png [FILE]  renders the demo host's window into OUT.png and exits
# ./run.sh --sample OUT.png [FILE]      renders FILE (plain text, a paragraph a line) formatted as a
#                                       sample by tools/vyrshot into OUT.png and exits
set -euo pipefail
shot=""
sample=""
if [ "${1:-}" = "--sample" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --sample OUT.png [FILE]" >&2; exit 2; }
  sample=$(realpath -m "$2")
  shift 2
  file=""
  [ -n "${1:-}" ] && file=$(realpath -m "$1")
  cd "$(dirname "$0")"
  [ -n "$file" ] || file=$PWD/tools/vyrshot/sample.txt
  scripts/setup.sh
  scripts/build.sh
  source scripts/env.sh
  trap stop_services EXIT
  start_display
  init_prefix
  wine build/vyrshot.exe "$(winepath -w "$sample")" "$(winepath -w "$file")"
  exit 0
fi
if [ "${1:-}" = "--screenshot" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --screenshot OUT.png [FILE]" >&2; exit 2; }
  shot=$(realpath -m "$2")
  shift 2
fi
file=""
[ -n "${1:-}" ] && file=$(realpath -m "$1")
cd "$(dirname "$0")"
[ -n "$file" ] || file=$PWD/tools/vyrpad/sample.txt
scripts/setup.sh
scripts/build.sh
source scripts/env.sh
trap stop_services EXIT
if [ -n "$shot" ] || [ -z "${DISPLAY:-}" ]; then start_display; fi
init_prefix
args=()
[ -n "$shot" ] && args+=(--screenshot "$(winepath -w "$shot")")
args+=("$(winepath -w "$file")")
wine build/vyrpad.exe "${args[@]}"
[ -z "$shot" ] || echo "screenshot: $shot"
