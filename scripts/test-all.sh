#!/usr/bin/env bash
# Builds Tabulor and runs every test, on a fresh Debian 12 machine too:
#   1. native Release build + ctest                          (build/)
#   2. AddressSanitizer + UBSan build + ctest               (build-asan/)
#   3. Windows build (mingw-w64, i686) + its tests under wine (build-win/)
# plus a clang libFuzzer build that replays every fuzz corpus once
# (build-fuzz/). As root it first installs what is missing with apt; as
# another user it says what to install. Every leg runs even when an earlier
# one failed; any failure fails the command. The last lines are the test
# runners' summaries.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

# Everything any part of the build or the tests needs, in one list.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  libncurses-dev tmux g++-mingw-w64-i686 g++-mingw-w64-i686-posix
  gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
  util-linux)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "== installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}" || {
      echo "FAILED: apt-get could not install ${missing[*]}"
      exit 1
    }
  else
    echo "Missing packages: ${missing[*]}"
    echo "Install them (as root) with:"
    echo "  dpkg --add-architecture i386 && apt-get update"
    echo "  apt-get install --no-install-recommends ${missing[*]}"
    exit 1
  fi
fi

summaries=()
failed=0

# run_leg NAME BUILD-DIR CTEST-ARGUMENTS -- CONFIGURE-ARGUMENTS -- BUILD-ARGUMENTS
run_leg() {
  local name=$1 dir=$2
  shift 2
  local ctest_args=() configure_args=() build_args=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do ctest_args+=("$1"); shift; done
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do configure_args+=("$1"); shift; done
  shift
  build_args=("$@")
  echo
  echo "==== $name"
  local log="$dir/ctest.log"
  if ! cmake -S "$root" -B "$dir" -G Ninja "${configure_args[@]}" >/dev/null; then
    summaries+=("$name: FAILED to configure")
    failed=1
    return
  fi
  if ! cmake --build "$dir" -j "$jobs" "${build_args[@]}"; then
    summaries+=("$name: FAILED to build")
    failed=1
    return
  fi
  if [ -n "${TABULOR_BEFORE_CTEST:-}" ]; then "$TABULOR_BEFORE_CTEST" "$dir"; fi
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "${ctest_args[@]}" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local line
  line=$(grep -E "tests passed|No tests were found" "$log" | tail -1)
  summaries+=("$name: ${line:-no summary}")
  [ "$status" -eq 0 ] || failed=1
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export GTEST_COLOR=no

run_leg "native Release" "$root/build" -- -DCMAKE_BUILD_TYPE=Release --
run_leg "sanitizers (ASan+UBSan)" "$root/build-asan" -- \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULOR_SANITIZE=ON --

# The fuzz targets under libFuzzer, each over its corpus once.
run_leg "fuzz (clang, libFuzzer)" "$root/build-fuzz" -L fuzz -- \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULOR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER=clang -- --target fuzzers

# The wine prefix is made once and kept in the build folder.
prepare_wine() {
  local prefix="$1/wineprefix"
  if [ ! -f "$prefix/system.reg" ]; then
    echo "== making the wine prefix $prefix (once)"
    WINEPREFIX="$prefix" WINEDEBUG=-all wineboot -i >/dev/null 2>&1
    WINEPREFIX="$prefix" wineserver -w
  fi
}
TABULOR_BEFORE_CTEST=prepare_wine run_leg "Windows (mingw-w64 i686, wine)" "$root/build-win" \
  -L windows -- -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -- --target windows_tests
WINEPREFIX="$root/build-win/wineprefix" wineserver -k 2>/dev/null

echo
echo "==== summary"
printf '%s\n' "${summaries[@]}"
if [ "$failed" -ne 0 ]; then
  echo "FAILED"
  exit 1
fi
echo "ALL PASSED"
