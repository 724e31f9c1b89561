#!/usr/bin/env bash
# Sets up and builds if needed, then runs the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
ctest --preset "${TW_PRESET:-release}" -j "${TW_JOBS:-$(nproc)}" "$@"
