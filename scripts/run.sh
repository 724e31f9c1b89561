#!/usr/bin/env bash
# Sets up and builds if needed, then starts the game: in a window when a display is there,
# otherwise a short headless run that says so. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
exe="$root/build/release/apps/tensewalk/tensewalk"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
else
  echo "run: no display found (DISPLAY and WAYLAND_DISPLAY are unset); running 600 frames headless instead"
  exec "$exe" --headless --frames 600 --verbose "$@"
fi
