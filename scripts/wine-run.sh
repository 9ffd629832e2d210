#!/usr/bin/env bash
# Runs one Windows program under wine on a pseudo-terminal, so it has a
# working console (screen-buffer size, console input), and answers its exit
# code. This is the emulator CTest uses for the Windows build; it also works
# by hand:  scripts/wine-run.sh build-win/tabulor_win_tests.exe
# WINEPREFIX defaults to wineprefix/ beside the program; it is made on first
# use (once, under a lock, so parallel tests wait for it). WINEDEBUG=-all
# unless set.
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi
program_dir=$(cd "$(dirname "$1")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$program_dir/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  ) 9>"$WINEPREFIX.lock"
fi
command=$(printf '%q ' wine "$@")
# script's input is a pipe that never ends while it runs (a FIFO opened for
# reading and writing): at the end of its input script would send the
# terminal's end-of-file character, and wine would hand the program that
# byte as key presses in the middle of its console input.
fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/input"
exec 3<>"$fifo_dir/input"
rm -rf "$fifo_dir"
# wine draws its console on the terminal with cursor moves; turn them back
# into plain text for logs (a cursor step right stands for a blank).
script -qec "$command" /dev/null <&3 3<&- |
  sed -u -e 's/\x1b\[K\x1b\[1C/ /g' -e 's/\x1b\[[0-9]*C/ /g' \
    -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\x1b\][^\x07]*\x07//g' -e 's/\r$//'
