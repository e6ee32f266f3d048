#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; ends with one summary line.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
source scripts/env.sh
trap stop_services EXIT
start_cups
start_display
init_prefix

results=$VYR_ROOT/build/test-results
rm -rf "$results" && mkdir -p "$results"
status=0
(cd build && ctest -j "${JOBS:-$(nproc)}" --timeout 900 --output-on-failure) || status=$?

# GoogleTest cases over every test process.
read -r total failed < <(cat "$results"/*.xml 2>/dev/null |
  awk -F'"' '/<testsuites /{for(i=1;i<NF;i++){if($i~/ tests=$/)t+=$(i+1); if($i~/ failures=$/)f+=$(i+1); if($i~/ errors=$/)f+=$(i+1)}} END{print t+0, f+0}')
if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
echo "tests: $((total - failed)) passed, $failed failed"
exit "$status"
