#!/usr/bin/env bash
# Installs what the build and the tests need; quick when everything is there.
set -euo pipefail

packages=(g++-mingw-w64-i686 mingw-w64-tools wine wine32:i386 libcups2:i386 cups cups-client
          xvfb xauth fonts-liberation googletest cmake locales
          python3-pil libjpeg-turbo-progs  # the decoder fixtures and benchmark references
          ghostscript poppler-utils)       # the print tests read the queue's PostScript
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  as_root dpkg --add-architecture i386
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The multi-byte tests run a process under a Japanese code page.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || echo "setup: could not generate ja_JP.UTF-8" >&2
fi
