#!/usr/bin/env bash
# Builds Pellucor and starts it under Wine, with simulated instruments ready
# to connect. Uses this machine's display when there is one, else a virtual
# one (Xvfb) that nobody can see, and says so.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/setup.sh"

setup_all
build_all
prepare_wine run

trap stop_session EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
fi
start_com_pairs
start_wineserver

if [ -x "$BUILD/bin/kzbsim.exe" ] || [ -f "$BUILD/bin/kzbsim.exe" ]; then
  wine "$BUILD/bin/kzbsim.exe" --demo >"$BUILD/kzbsim.log" 2>&1 &
  echo "run: simulated instruments listen on 127.0.0.1 to 127.0.0.4 (LAN) and COM5 (serial); see README.md"
fi
if [ -n "${XVFB_PID:-}" ]; then
  cat <<EOF
run: There is no display here (DISPLAY is not set), so Pellucor runs on the virtual
run: display $DISPLAY, which nobody can see. To look at it, from another terminal:
run:     import -display $DISPLAY -window root pellucor.png
run: and open pellucor.png. To use Pellucor, run ./run.sh where there is a display.
run: Ctrl+C here ends it.
EOF
fi
cd "$BUILD/bin"
wine pellucor.exe
