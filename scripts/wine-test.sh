#!/usr/bin/env bash
# Runs the Windows builds' test programs under Wine, one Wine prefix and one Wine server per
# test run; ARCH is win32 (32-bit Wine, a 32-bit prefix) or win64 (64-bit Wine, a 64-bit prefix):
#   wine-test.sh ARCH start PREFIX            create the prefix if needed and start a lasting server
#   wine-test.sh ARCH run PREFIX PROGRAM ARGS run a Windows program (exit status passed on)
#   wine-test.sh ARCH stop PREFIX             stop the server
# Wine's own messages on stderr are noise to the tests; WINEDEBUG=-all keeps most of them away.
# On machines whose kernel runs no i386 code 32-bit Wine runs under qemu-user
# (scripts/install-deps.sh registers it); nothing here differs between the two. 64-bit programs
# run natively, through Wine's 64-bit loader itself, so no 32-bit code starts on their way.
set -euo pipefail

arch=${1:?win32 or win64}
command=${2:?start, run or stop}
prefix=$(realpath -m "${3:?Wine prefix directory}")
shift 3

export WINEPREFIX=$prefix
export WINEARCH=$arch
export WINEDEBUG=-all
# No Mono or Gecko installers, no menu entries for the desktop, and no debugger: a program that
# crashes (even one of Wine's own while the prefix is made) ends instead of waiting in winedbg.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# Each architecture with a server of its own kind: Debian's wineserver command starts the 64-bit
# server whenever 64-bit Wine is installed; 32-bit Wine keeps the 32-bit server.
case $arch in
win32)
  wine=wine
  if [ -x /usr/lib/wine/wineserver32 ]; then
    export WINESERVER=/usr/lib/wine/wineserver32
  fi
  ;;
win64)
  # Debian keeps the 64-bit loader out of PATH; the plain wine command starts the 32-bit one,
  # which hands 64-bit programs over only after starting itself (under qemu where emulated).
  if [ -x /usr/lib/wine/wine64 ]; then
    export WINELOADER=/usr/lib/wine/wine64
  else
    WINELOADER=$(command -v wine64) || { echo "wine-test: no 64-bit Wine (wine64)" >&2; exit 1; }
    export WINELOADER
  fi
  wine=$WINELOADER
  if [ -x /usr/lib/wine/wineserver64 ]; then
    export WINESERVER=/usr/lib/wine/wineserver64
  fi
  ;;
*)
  echo "wine-test: unknown architecture $arch" >&2
  exit 2
  ;;
esac
server=${WINESERVER:-wineserver}

case $command in
start)
  mkdir -p "$prefix"
  if [ ! -f "$prefix/system.reg" ]; then
    # The registry reaches the prefix's files when the server saves it: create the prefix with a
    # server of its own and wait for that server to end, so the files exist before tests start.
    "$wine" wineboot -i > /dev/null 2>&1 || true
    # A crash ends the program with its exception instead of waiting in Wine's debugger.
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f > /dev/null 2>&1 || true
    "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f > /dev/null 2>&1 || true
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1 || true
    # Should a program of Wine's own still hang on, end it after a while: the server saves the
    # registry as it stops.
    timeout 300 "$server" -w 2> /dev/null || "$server" -k 2> /dev/null || true
    "$server" -w 2> /dev/null || true
    [ -f "$prefix/system.reg" ] || { echo "wine-test: wineboot did not create $prefix" >&2; exit 1; }
  fi
  # The server outlives each program by a minute, so later programs do not start (and emulate)
  # a server of their own; stop ends it at once.
  "$server" -p60 < /dev/null > /dev/null 2>&1 || true
  # Start the session's background services now, with nothing to write to: the first program
  # would otherwise start them, and they would keep its output open (and ctest waiting for it)
  # until the server ends.
  "$wine" wineboot < /dev/null > /dev/null 2>&1 || true
  ;;
run)
  program=${1:?program}
  shift
  exec "$wine" "$program" "$@"
  ;;
stop)
  "$server" -k 2> /dev/null || true
  ;;
*)
  echo "wine-test: unknown command $command" >&2
  exit 2
  ;;
esac
