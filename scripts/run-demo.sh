#!/usr/bin/env bash
# Builds Tabulor (native Release, in build/) and opens the sample table
# examples/demo.dbf in the `tabulor` terminal program. Extra arguments go to
# tabulor before the file name, e.g.  scripts/run-demo.sh /E /N
# Run it in a terminal of at least 80 x 25 cells. As root it first installs
# the packages the build needs; as another user it says which are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
table="$root/examples/demo.dbf"

. "$root/scripts/packages.sh"
ensure_packages "${native_packages[@]}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

exec "$build/tabulor" "$@" "$table"
