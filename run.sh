#!/usr/bin/env bash
# Builds Pellucor and starts it under Wine, with simulated instruments ready
# to connect. Uses this machine's display when there is one, else Xvfb.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/setup.sh"

setup_all
build_all
prepare_wine run

trap stop_session EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
  echo "run: no display here; Pellucor runs on the virtual display $DISPLAY"
fi
start_com_pairs
start_wineserver

if [ -x "$BUILD/bin/kzbsim.exe" ] || [ -f "$BUILD/bin/kzbsim.exe" ]; then
  wine "$BUILD/bin/kzbsim.exe" --demo >"$BUILD/kzbsim.log" 2>&1 &
  echo "run: simulated instruments listen on 127.0.0.1 to 127.0.0.4 (LAN) and COM5 (serial); see README.md"
fi
cd "$BUILD/bin"
wine pellucor.exe
