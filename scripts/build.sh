#!/usr/bin/env bash
# Configures and builds into build/: VYR32.DLL with its import library
# (libvyr32.dll.a) and VYR32.def, the demo host and the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -G "Unix Makefiles" >/dev/null
cmake --build build -j "${JOBS:-$(nproc)}" -- --no-print-directory "$@"
