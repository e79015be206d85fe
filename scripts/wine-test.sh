#!/usr/bin/env bash
# Runs the Windows build's test programs under Wine, one Wine prefix and one Wine server per
# test run:
#   wine-test.sh start PREFIX            create the prefix if needed and start a lasting server
#   wine-test.sh run PREFIX PROGRAM ARGS run a Windows program (exit status passed on)
#   wine-test.sh stop PREFIX             stop the server
# Wine's own messages on stderr are noise to the tests; WINEDEBUG=-all keeps most of them away.
# On machines whose kernel runs no i386 code Wine runs under qemu-user (scripts/install-deps.sh
# registers it); nothing here differs between the two.
set -euo pipefail

command=${1:?start, run or stop}
prefix=$(realpath -m "${2:?Wine prefix directory}")
shift 2

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko installers, no menu entries for the desktop, and no debugger: a program that
# crashes (even one of Wine's own while the prefix is made) ends instead of waiting in winedbg.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

case $command in
start)
  mkdir -p "$prefix"
  if [ ! -f "$prefix/system.reg" ]; then
    # The registry reaches the prefix's files when the server saves it: create the prefix with a
    # server of its own and wait for that server to end, so the files exist before tests start.
    wineboot -i > /dev/null 2>&1 || true
    # A crash ends the program with its exception instead of waiting in Wine's debugger.
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 0 /f > /dev/null 2>&1 || true
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f > /dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null 2>&1 || true
    # Should a program of Wine's own still hang on, end it after a while: the server saves the
    # registry as it stops.
    timeout 300 wineserver -w 2> /dev/null || wineserver -k 2> /dev/null || true
    wineserver -w 2> /dev/null || true
    [ -f "$prefix/system.reg" ] || { echo "wine-test: wineboot did not create $prefix" >&2; exit 1; }
  fi
  # The server outlives each program by a minute, so later programs do not start (and emulate)
  # a server of their own; stop ends it at once.
  wineserver -p60 < /dev/null > /dev/null 2>&1 || true
  ;;
run)
  program=${1:?program}
  shift
  exec wine "$program" "$@"
  ;;
stop)
  wineserver -k 2> /dev/null || true
  ;;
*)
  echo "wine-test: unknown command $command" >&2
  exit 2
  ;;
esac
