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

build_muparser() {
  [ -f "$MUPARSER_DLL" ] && return 0
  local dir="$DEPS/muparser-$MUPARSER_VERSION"
  mkdir -p "$dir/apt/sources.list.d" "$dir/apt/lists/partial" "$dir/src"
  # Ask for Debian's source packages through a private copy of this machine's
  # apt sources with deb-src added; the system's configuration is untouched.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types: deb$/Types: deb deb-src/' "$f" > "$dir/apt/sources.list.d/$(basename "$f")"
  done
  local aptopts=(-o "Dir::Etc::SourceParts=$dir/apt/sources.list.d" -o "Dir::Etc::SourceList=/dev/null"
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

# A private Wine prefix inside the build folder, made once, with the crash
# dialog off so that a crash fails a test instead of waiting for a click.
export WINEPREFIX="$BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

prepare_wine() {
  [ -f "$WINEPREFIX/.pellucor-ready" ] && return 0
  echo "setup: preparing the Wine prefix"
  mkdir -p "$WINEPREFIX"
  DISPLAY= wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\winedbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.pellucor-ready"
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
# simulated instrument's side COM(n+10). Pairs for COM5 to COM8.
start_com_pairs() {
  SOCAT_PIDS=()
  mkdir -p "$BUILD/pty"
  local n
  for n in 5 6 7 8; do
    rm -f "$BUILD/pty/a$n" "$BUILD/pty/b$n"
    socat pty,raw,echo=0,link="$BUILD/pty/a$n" pty,raw,echo=0,link="$BUILD/pty/b$n" >/dev/null 2>&1 &
    SOCAT_PIDS+=($!)
  done
  for n in 5 6 7 8; do
    for _ in $(seq 50); do [ -e "$BUILD/pty/b$n" ] && break; sleep 0.1; done
    ln -sfn "$(readlink -f "$BUILD/pty/a$n")" "$WINEPREFIX/dosdevices/com$n"
    ln -sfn "$(readlink -f "$BUILD/pty/b$n")" "$WINEPREFIX/dosdevices/com$((n + 10))"
  done
}

start_wineserver() {
  wineserver -p >"$BUILD/wineserver.log" 2>&1 </dev/null
  # The first Wine program starts Wine's own services, which stay for the
  # session; started here, they hold no pipe of ctest's open.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

stop_session() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  for p in ${SOCAT_PIDS[@]+"${SOCAT_PIDS[@]}"}; do kill "$p" 2>/dev/null || true; done
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}

setup_all() {
  install_packages
  mkdir -p "$DEPS"
  build_muparser
  configure_build
}
