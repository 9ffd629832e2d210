#!/usr/bin/env bash
# Builds Tabulor (native Release, in build/) and opens the sample table
# examples/demo.dbf in the `tabulor` terminal program. Extra arguments go to
# tabulor before the file name, e.g.  scripts/run-demo.sh /E /N
# Run it in a terminal of at least 80 x 25 cells.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
table="$root/examples/demo.dbf"

if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null; then
  echo "cmake and ninja are missing: run scripts/test-all.sh once as root (it installs"
  echo "everything the build needs), or apt-get install cmake ninja-build g++ libncurses-dev"
  exit 1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

if [ ! -x "$build/tabulor" ]; then
  echo "The plug-in is built (build/plugins/Tabulor/), but the host program"
  echo "build/tabulor is not part of this tree yet, so there is nothing to open it in."
  exit 1
fi
if [ ! -f "$table" ]; then
  echo "The sample table examples/demo.dbf is not part of this tree yet."
  exit 1
fi
exec "$build/tabulor" "$@" "$table"
