#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones) and builds the release preset.
# Safe to run again: it installs nothing that is there and rebuilds only what changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

mapfile -t wanted < <(grep -v '^\s*#' scripts/packages.txt | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "setup: missing packages: ${missing[*]}" >&2
      echo "setup: installing them needs root, and sudo is not installed; run this script as root once" >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  echo "setup: updating the package lists (apt-get update)"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

preset="${TW_PRESET:-release}"
jobs="${TW_JOBS:-$(nproc)}"
echo "setup: configuring preset $preset"
cmake --preset "$preset" >/dev/null
echo "setup: building preset $preset with $jobs jobs"
cmake --build --preset "$preset" -j "$jobs"
echo "setup: done"
