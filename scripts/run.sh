#!/usr/bin/env bash
# Starts Varnel under Wine: on the user's display when there is one; otherwise
# on a virtual display, where it goes the road of one search and leaves
# screenshots of every window in build/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -n ${DISPLAY:-} ]]; then
  cd build/win32/bin
  exec ../../../scripts/wine-run Varnel.exe
fi
exec scripts/with-display bash scripts/screenshot-tour.sh
