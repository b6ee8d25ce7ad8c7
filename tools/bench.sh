#!/usr/bin/env bash
# Builds and runs the benchmark program under Wine (no display needed).
# Usage: tools/bench.sh [decode|link|row|reload]...  (all sections when none)
# Run it on an otherwise idle machine, not beside ./test.sh of this checkout:
# both use the checkout's Wine prefix, and the figures are only as quiet as
# the machine.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$ROOT/tools/setup.sh"

setup_all
cmake --build "$BUILD" --target bench
prepare_wine

trap stop_session EXIT
start_wineserver
wine "$BUILD/bin/bench.exe" "$@"
