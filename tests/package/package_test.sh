#!/bin/bash
# The Debian package as a user gets it: built with cpack from the build folder,
# extracted with dpkg-deb -x into a temporary folder, and that copy run from
# another folder: `tabulor --version`, the man page in place, and a sample
# table opened in a pseudo-terminal under tmux (the module found beside the
# installed program) and left with Esc.
#   package_test.sh BUILD_DIR SAMPLE_TABLE
# Exits 77 (skipped) without dpkg-deb, dpkg-shlibdeps or tmux.
set -u
BUILD=$(realpath "$1")
SAMPLE=$(realpath "$2")
for tool in dpkg-deb dpkg-shlibdeps tmux cpack; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed: skipped"; exit 77; }
done
. "$(dirname "$0")/../hosts/terminal/tmux_driver.sh"

begin_checks package

(cd "$WORK" && cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$WORK"/out/*.deb)
check [ -f "$deb" ]
check grep -q 'Depends:.*libncursesw' <<<"$(dpkg-deb -I "$deb")"
dpkg-deb -x "$deb" "$WORK/root"
TABULOR="$WORK/root/usr/bin/tabulor"
check [ -x "$TABULOR" ]
check [ -f "$WORK/root/usr/lib/tabulor/Tabulor.so" ]
check [ -f "$WORK/root/usr/lib/tabulor/TabulorEng.lng" ]
check [ -f "$WORK/root/usr/lib/tabulor/TabulorEng.hlf" ]
check [ -f "$WORK/root/usr/lib/tabulor/TabulorRus.lng" ]
check [ -f "$WORK/root/usr/lib/tabulor/TabulorRus.hlf" ]
man_page() { [ -f "$WORK/root/usr/share/man/man1/tabulor.1.gz" ] || [ -f "$WORK/root/usr/share/man/man1/tabulor.1" ]; }
check man_page
check grep -q "^tabulor [0-9]" <<<"$("$TABULOR" --version)"
# --help and the man page name the same options and switches.
man_text=$(zcat -f "$WORK"/root/usr/share/man/man1/tabulor.1* | sed 's/\\-/-/g')
for word in $("$TABULOR" --help | grep -oE '(^| )(--?[a-z][a-z-]*|/[EDNM])' | sort -u); do
  grep -qF -- "$word" <<<"$man_text" || fail "the man page lacks $word"
done

mkdir "$WORK/tables"
cp "$SAMPLE" "$WORK/tables/"
table=$(basename "$SAMPLE")
unset TABULOR_PLUGIN
start_session 100 30 env -C "$WORK/tables" LANG=C.UTF-8 TABULOR_REGISTRY="$WORK/registry.reg" \
  "$TABULOR" "$table"
check wait_for "$table"
check wait_for " 1/"
send Escape
check [ "$(wait_exit)" = 0 ]
end_checks
