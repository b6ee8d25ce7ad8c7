#!/usr/bin/env bash
# Builds the benchmark program and runs it under Wine (no display needed).
# Usage: tools/bench.sh [decode|link|row|reload]...   (every section when none)
# It keeps a Wine prefix of its own, so a test run of the same checkout is
# left alone; the figures are only as quiet as the machine, though.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/tools/setup.sh"
export WINEPREFIX="$BUILD/wineprefix-bench"

setup_all
cmake --build "$BUILD" --target bench
prepare_wine

trap stop_session EXIT
start_wineserver
wine "$BUILD/bin/bench.exe" "$@"
