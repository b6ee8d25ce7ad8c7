#!/usr/bin/env bash
# Builds Pellucor and runs every test under Wine on a private X display.
# Usage: ./test.sh [ctest arguments, e.g. -R link]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/setup.sh"

setup_all
build_all
export WINEPREFIX="$BUILD/wineprefix-test"
prepare_wine test

trap stop_session EXIT
start_xvfb
start_com_pairs
start_wineserver
start_desktop

# Simulated instruments of this checkout listen on 127.<net>.x.y, so that two
# checkouts on one machine can test at once.
export PELLUCOR_TEST_NET=${PELLUCOR_TEST_NET:-$(( $(printf '%s' "$ROOT" | cksum | cut -d' ' -f1) % 200 + 20 ))}
cd "$BUILD"
set +e
# Most entries spend their time waiting for instruments and windows, so one
# entry more for every four cores keeps the cores busy; many more would make
# the one wineserver that every entry shares the bottleneck, and each entry
# slower.
jobs=$(( $(nproc) + $(nproc) / 4 ))
ctest --output-on-failure --timeout 1500 -j "$jobs" "$@"
rc=$?
set -e
exit $rc
