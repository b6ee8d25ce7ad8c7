#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine, on a virtual display
# of its own (the results list section paints a list view).
# Usage: tools/bench.sh [decode|link|row|reload|list|highspeed|timed]...   (every section when none)
# It keeps a Wine prefix of its own, so a test run of the same checkout is
# left alone; the figures are only as quiet as the machine, though.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/tools/setup.sh"
export WINEPREFIX="$BUILD/wineprefix-bench"

setup_all
cmake --build "$BUILD" --target bench
prepare_wine test

trap stop_session EXIT
start_xvfb
start_wineserver
wine "$BUILD/bin/bench.exe" "$@"
