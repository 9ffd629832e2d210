# Sourced by the scripts of this folder: the Debian packages the build and
# the tests need, and `ensure_packages` that installs the missing ones with
# apt when run as root (after enabling i386 for wine32) or says what to
# install otherwise.

# What the native build (the plug-in, tabulor, the tests and benchmarks) needs.
native_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest
  libbenchmark-dev libncurses-dev)
# What the other test legs add: clang's sanitizer and libFuzzer runtimes, tmux
# for the terminal's end-to-end test, mingw-w64 and wine for the Windows leg,
# `script` (util-linux) for wine's pseudo-terminal, dpkg-dev and file for
# the Debian package's test, python3-dbf and python3-pandas for the interop
# tests (LibreOffice, when installed, reads the CSV export too; it is not
# installed for them), and libdbd-xbase-perl (Perl XBase's index_dump) for the
# index interop test.
test_packages=("${native_packages[@]}" clang libclang-rt-14-dev tmux
  g++-mingw-w64-i686 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  binutils-mingw-w64-i686 wine wine32:i386 util-linux dpkg-dev file python3-dbf
  python3-pandas libdbd-xbase-perl)

# ensure_packages PACKAGE... — exits the calling script when they cannot be had.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local foreign=0
  case " ${missing[*]}" in *:i386*) foreign=1 ;; esac
  if [ "$(id -u)" -eq 0 ]; then
    echo "== installing: ${missing[*]}"
    if [ $foreign -eq 1 ]; then
      dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}" || {
      echo "FAILED: apt-get could not install ${missing[*]}"
      exit 1
    }
  else
    echo "Missing packages: ${missing[*]}"
    echo "Install them (as root) with:"
    [ $foreign -eq 1 ] && echo "  dpkg --add-architecture i386"
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    exit 1
  fi
}
