#!/usr/bin/env bash
# Prepares this Debian 12 machine to build, run and test Pellucor:
# packages, muParser built as a DLL from Debian's source package, and the
# CMake build folder. Safe to run again: what is there is neither fetched
# nor rebuilt. Sourced by run.sh and test.sh.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD="$ROOT/build"
DEPS="$ROOT/.deps"
MUPARSER_VERSION=2.3.3
MUPARSER_DLL="$DEPS/muparser-$MUPARSER_VERSION/install/bin/libmuparser.dll"
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev wine64 wine xvfb xauth socat imagemagick googletest x11-utils xdotool
          iproute2 cmake ninja-build dpkg-dev)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# A one-line apt list (standard input) with a "deb-src" line after each
# "deb" line that has none yet, the same but for its first word; everything
# else as it stands. Lines are compared field by field, so that blanks and
# tabs between or after the fields do not hide a deb-src already there (apt
# would read its index twice, and warn).
with_deb_src_lines() {
  awk '
    function fields(text,   n, part, i, joined) {
      n = split(text, part, /[ \t\r]+/)
      joined = ""
      for (i = 1; i <= n; i++) if (part[i] != "") joined = joined " " part[i]
      return joined
    }
    { lines[NR] = $0 }
    /^[ \t]*deb-src[ \t]/ { rest = $0; sub(/^[ \t]*deb-src[ \t]+/, "", rest); have[fields(rest)] = 1 }
    END {
      for (i = 1; i <= NR; i++) {
        print lines[i]
        line = lines[i]
        if (line !~ /^[ \t]*deb[ \t]/) continue
        rest = line
        sub(/^[ \t]*deb[ \t]+/, "", rest)
        if (!(fields(rest) in have)) print "deb-src " rest
      }
    }'
}

# Writes into the folder dest a private copy of the apt sources of the apt
# configuration folder etc (/etc/apt unless given) with deb-src beside every
# deb: dest/sources.list from the one-line etc/sources.list (empty when there
# is none), and in dest/sources.list.d the one-line lists (*.list) and the
# deb822 files (*.sources, whose "Types: deb" becomes "Types: deb deb-src").
# A Debian 12 installed from its installer keeps its sources in the one-line
# sources.list, a cloud or container image in debian.sources.
private_apt_sources() {
  local dest=$1 etc=${2:-/etc/apt} f
  mkdir -p "$dest/sources.list.d"
  rm -f "$dest/sources.list.d/"*.list "$dest/sources.list.d/"*.sources
  : >"$dest/sources.list"
  [ -f "$etc/sources.list" ] && with_deb_src_lines <"$etc/sources.list" >"$dest/sources.list"
  for f in "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] && with_deb_src_lines <"$f" >"$dest/sources.list.d/$(basename "$f")"
  done
  for f in "$etc"/sources.list.d/*.sources; do
    # apt reads a field's name in any case.
    [ -f "$f" ] && sed 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/I' "$f" \
      >"$dest/sources.list.d/$(basename "$f")"
  done
  return 0
}

build_muparser() {
  [ -f "$MUPARSER_DLL" ] && return 0
  local dir="$DEPS/muparser-$MUPARSER_VERSION"
  mkdir -p "$dir/apt/lists/partial" "$dir/src"
  # Ask for Debian's source packages through a private copy of this machine's
  # apt sources with deb-src added; the system's configuration is untouched.
  private_apt_sources "$dir/apt"
  local aptopts=(-o "Dir::Etc::SourceParts=$dir/apt/sources.list.d" -o "Dir::Etc::SourceList=$dir/apt/sources.list"
                 -o "Dir::State::Lists=$dir/apt/lists" -o "Debug::NoLocking=1")
  if [ ! -f "$dir/src/muparser_$MUPARSER_VERSION.orig.tar.gz" ]; then
    echo "setup: fetching muParser's Debian source package"
    apt-get "${aptopts[@]}" update -qq
    (cd "$dir/src" && apt-get "${aptopts[@]}" source --download-only muparser >/dev/null)
  fi
  rm -rf "$dir/src/tree" && mkdir -p "$dir/src/tree"
  tar -xzf "$dir/src/muparser_$MUPARSER_VERSION.orig.tar.gz" -C "$dir/src/tree" --strip-components=1
  echo "setup: building muParser as a DLL"
  cmake -S "$dir/src/tree" -B "$dir/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF \
    -DENABLE_WIDE_CHAR=OFF -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc -static-libstdc++ -static" \
    -DCMAKE_INSTALL_PREFIX="$dir/install" >/dev/null
  cmake --build "$dir/build" -j"$(nproc)" >/dev/null
  cmake --install "$dir/build" >/dev/null
  [ -f "$MUPARSER_DLL" ] || MUPARSER_DLL=$(find "$dir/install" -name '*.dll' | head -n 1)
}

configure_build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DPELLUCOR_MUPARSER_DLL="$MUPARSER_DLL" >/dev/null
}

build_all() {
  cmake --build "$BUILD" -j"$(nproc)"
}

# Private Wine prefixes inside the build folder. run.sh uses this one, where a
# person may have a window manager; test.sh (wineprefix-test) and
# tools/netns_run.sh (wineprefix-netns) use their own.
export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

# Makes $WINEPREFIX once, with the crash dialog off so that a crash fails a
# test instead of waiting for a click. A test prefix also tells Wine that no
# window manager runs: otherwise it waits about 2 s for every top-level window
# it shows. Any further arguments are the command that Wine runs under (such
# as `ip netns exec <namespace>`).
# Usage: prepare_wine run|test [command ...]
prepare_wine() {
  local kind=$1; shift
  if [ "$(cat "$WINEPREFIX/.pellucor-ready" 2>/dev/null)" = "$kind" ]; then
    [ "$kind" = test ] && own_user_folders
    return 0
  fi
  echo "setup: preparing the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$@" env DISPLAY= wineboot -i >/dev/null 2>&1 || true
  "$@" wine reg add 'HKCU\Software\Wine\winedbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  if [ "$kind" = test ]; then
    "$@" wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  fi
  "$@" wineserver -w
  [ "$kind" = test ] && own_user_folders
  echo "$kind" >"$WINEPREFIX/.pellucor-ready"
}

# Wine links a new prefix's Documents, Desktop and the like to the home
# folder, which every checkout and the person share: what the tests and the
# program they start write there (scheduled tests' files among it) stays in
# the test prefix instead.
own_user_folders() {
  local link
  for link in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
    if [ -L "$link" ]; then rm -f "$link" && mkdir -p "$link"; fi
  done
}

# Starts a private X display for the run, unless one is given.
start_xvfb() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    sleep 1
    if kill -0 "$XVFB_PID" 2>/dev/null; then export DISPLAY=":$n"; return 0; fi
  done
  echo "setup: no free X display for Xvfb" >&2
  return 1
}

# Pseudo-terminal pairs mapped to COM ports: the program side is COMn, the
# simulated instrument's side COM(n+10). COM5 to COM8 and COM49 to COM51 belong
# to the test groups (tests/support/test_env.cpp); COM9 to COM14, COM25 to
# COM32, COM43 to COM48, COM52 and COM63 to COM67 are handed to the parts of test
# executables that ctest runs as several entries (tests/CMakeLists.txt). No
# pair's program side is another pair's instrument side.
COM_PAIRS=(5 6 7 8 9 10 11 12 13 14 25 26 27 28 29 30 31 32 43 44 45 46 47 48 49 50 51 52 63 64 65 66 67)
start_com_pairs() {
  SOCAT_PIDS=()
  local pty="$WINEPREFIX/pty" n
  mkdir -p "$pty"
  for n in "${COM_PAIRS[@]}"; do
    rm -f "$pty/a$n" "$pty/b$n"
    socat pty,raw,echo=0,link="$pty/a$n" pty,raw,echo=0,link="$pty/b$n" >/dev/null 2>&1 &
    SOCAT_PIDS+=($!)
  done
  for n in "${COM_PAIRS[@]}"; do
    for _ in $(seq 50); do [ -e "$pty/b$n" ] && break; sleep 0.1; done
    ln -sfn "$(readlink -f "$pty/a$n")" "$WINEPREFIX/dosdevices/com$n"
    ln -sfn "$(readlink -f "$pty/b$n")" "$WINEPREFIX/dosdevices/com$((n + 10))"
  done
}

start_wineserver() {
  wineserver -p >"$WINEPREFIX/wineserver.log" 2>&1 </dev/null
  # The first Wine program starts Wine's own services, which stay for the
  # session; started here, they hold no pipe of ctest's open.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# Wine's desktop process (explorer.exe /desktop) starts with the first window
# shown, keeps the standard error of the program that showed it, and ends about
# a second after the last program that uses the desktop. Left to the tests, it
# would hold the output pipe of one ctest entry open, and ctest would wait for
# it, as long as any other entry still shows windows. So the session starts it
# here, and a command prompt waiting for input that never comes keeps it
# until the session ends.
start_desktop() {
  local hold="$WINEPREFIX/desktop-hold"
  rm -f "$hold"
  mkfifo "$hold"
  wine cmd <"$hold" >/dev/null 2>&1 &
  sleep infinity >"$hold" &
  DESKTOP_HOLD_PID=$!
  wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>>"$WINEPREFIX/wineserver.log" || true
}

stop_session() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  [ -n "${DESKTOP_HOLD_PID:-}" ] && kill "$DESKTOP_HOLD_PID" 2>/dev/null || true
  for p in ${SOCAT_PIDS[@]+"${SOCAT_PIDS[@]}"}; do kill "$p" 2>/dev/null || true; done
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}

setup_all() {
  install_packages
  mkdir -p "$DEPS"
  build_muparser
  configure_build
}
