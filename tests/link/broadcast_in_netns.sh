#!/usr/bin/env bash
# Runs the LAN search's real broadcast test inside a private network namespace,
# so that its 255.255.255.255 datagrams cannot leave this machine. The
# namespace holds only its loopback and a veth pair with private addresses;
# a Wine prefix of its own makes its wineserver start inside it too.
# Usage: broadcast_in_netns.sh <test_link.exe>. Exit 77 (skipped) when no
# namespace can be made.
set -uo pipefail
EXE=$1
SKIP=77
[ "$(id -u)" = 0 ] || { echo "skipped: a network namespace needs root"; exit $SKIP; }
[ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || { echo "skipped: no Wine prefix to copy"; exit $SKIP; }

NS="pellucor-link-$$"
WORK=$(mktemp -d)
PREFIX="$WORK/wineprefix"
in_ns() { ip netns exec "$NS" "$@"; }

cleanup() {
  if ip netns list | grep -qw "$NS"; then
    WINEPREFIX="$PREFIX" in_ns wineserver -k >/dev/null 2>&1 || true
    ip netns delete "$NS"
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

ip netns add "$NS" || { echo "skipped: cannot make a network namespace"; exit $SKIP; }
ip -n "$NS" link set lo up &&
  ip -n "$NS" link add pl-veth-a type veth peer name pl-veth-b &&
  ip -n "$NS" addr add 10.250.0.1/24 dev pl-veth-a &&
  ip -n "$NS" addr add 10.250.0.2/24 dev pl-veth-b &&
  ip -n "$NS" link set pl-veth-a up &&
  ip -n "$NS" link set pl-veth-b up &&
  ip -n "$NS" route add default via 10.250.0.2 dev pl-veth-a ||
  { echo "skipped: cannot set up the namespace's interfaces"; exit $SKIP; }

# Nothing but the three interfaces may exist in there.
links=$(ip -n "$NS" -o link show | awk -F': ' '{print $2}' | sed 's/@.*//' | sort | tr '\n' ' ')
if [ "$links" != "lo pl-veth-a pl-veth-b " ]; then
  echo "refusing to broadcast: the namespace holds $links"
  exit 1
fi

cp -a "$WINEPREFIX" "$PREFIX"
export WINEPREFIX="$PREFIX"
in_ns wineserver -p >"$WORK/wineserver.log" 2>&1 </dev/null
in_ns env PELLUCOR_BROADCAST_NAMESPACE=1 wine "$EXE" --gtest_color=no --gtest_filter="LanBroadcast.*"
