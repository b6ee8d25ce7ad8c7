#!/usr/bin/env bash
# Runs one Windows test program under Wine inside a private network namespace,
# so that what it broadcasts can never leave this machine. The namespace has
# loopback and one veth pair (10.250.0.1 <-> 10.250.0.2) with a default route,
# since a broadcast needs a route. Wine gets its own prefix and wineserver,
# started inside the namespace too (Wine may create sockets in the server).
# Usage: netns_run.sh <build folder> <program.exe> [arguments]
set -euo pipefail
source "$(dirname "$0")/setup.sh"
BUILD=$1; shift
NS="pellucor-$$"
export WINEPREFIX="$BUILD/wineprefix-netns"

cleanup() {
  ip netns exec "$NS" wineserver -k >/dev/null 2>&1 || true
  ip netns del "$NS" >/dev/null 2>&1 || true
}
trap cleanup EXIT

if ! ip netns add "$NS" 2>/dev/null; then
  echo "netns_run: cannot create a network namespace here (needs root); skipping" >&2
  exit 77
fi
ip -n "$NS" link set lo up
ip -n "$NS" link add pv0 type veth peer name pv1
ip -n "$NS" addr add 10.250.0.1/24 dev pv0
ip -n "$NS" addr add 10.250.0.2/24 dev pv1
ip -n "$NS" link set pv0 up
ip -n "$NS" link set pv1 up
ip -n "$NS" route add default via 10.250.0.2 dev pv0
# Both veth ends live in this namespace, so a broadcast arriving at one end
# carries a local source address: accept it rather than drop it.
for conf in all pv0 pv1; do
  ip netns exec "$NS" sysctl -q -w "net.ipv4.conf.$conf.accept_local=1" "net.ipv4.conf.$conf.rp_filter=0"
done

prepare_wine test ip netns exec "$NS"
ip netns exec "$NS" wineserver -p >/dev/null 2>&1 </dev/null
ip netns exec "$NS" wine cmd /c exit >/dev/null 2>&1 </dev/null || true
PELLUCOR_NETNS=1 ip netns exec "$NS" wine "$@"
