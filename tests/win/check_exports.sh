#!/usr/bin/env bash
# Checks what the built plug-in module offers its host: exactly the five entry
# points, by their plain names (Tabulor.so also the terminal program's batch
# entry RunBatch), and (for Tabulor.dll) no imports beyond the
# system's own DLLs, so it runs with nothing beside it.
#   check_exports.sh MODULE OBJDUMP-OR-NM
set -euo pipefail
module=$1 tool=$2
expected="Configure GetMinFarVersion GetPluginInfo OpenPlugin SetStartupInfo"
case "$module" in
  *.dll)
    dump=$("$tool" -p "$module")
    exports=$(printf '%s\n' "$dump" |
      awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^\t\[/ {print $NF; next} on {on=0}' |
      sort | xargs)
    imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/ {print toupper($3)}' | sort -u | xargs)
    for dll in $imports; do
      case "$dll" in
        KERNEL32.DLL|MSVCRT.DLL|USER32.DLL|ADVAPI32.DLL|SHLWAPI.DLL) ;;
        *) echo "FAIL: $module needs $dll beside it"; exit 1 ;;
      esac
    done
    echo "imports: $imports" ;;
  *)
    expected="Configure GetMinFarVersion GetPluginInfo OpenPlugin RunBatch SetStartupInfo"
    exports=$("$tool" -D --defined-only "$module" | awk '$2 ~ /^[TtWw]$/ {print $3}' | sort | xargs) ;;
esac
echo "exports: $exports"
if [ "$exports" != "$expected" ]; then
  echo "FAIL: expected exactly: $expected"
  exit 1
fi
