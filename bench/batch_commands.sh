#!/usr/bin/env bash
# The batch commands timed as whole commands, in alternating pairs with a
# yardstick, medians printed, on a table of 148-byte records in the standard
# layout that it writes (tabulor-gen standard):
#   - tabulor export --format csv   against csv_yardstick, the plain C CSV
#                                   export of the export benchmark (1 MiB
#                                   blocks read and written, one pass)
#   - tabulor pack                  against cp + sync of the file
#   - tabulor export --format dbf   against cp
#   - tabulor export --format csv - against pgdbf (where it is installed),
#                                   both into /dev/null
# at 1,000,000 records, and at 10,000,000 with LARGE=1 (the ratio of the two
# shows whether the time grows linearly); the peak memory of each command
# (/usr/bin/time -v). TMPDIR is a folder of its own, so the leftover scan of
# a crowded temporary folder does not weigh on the start.
#
#   bench/batch_commands.sh [BUILD] [PAIRS]     (default build/, 7 pairs)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pairs=${2:-7}
work=$(mktemp -d "${BENCH_DIR:-$build}/batch-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp TABULOR_REGISTRY=$work/registry.reg
mkdir -p "$TMPDIR"
tabulor=$build/tabulor

# Milliseconds of one run of the command.
milliseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak_kib() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ { print $2 }'; }

# pair NAME PREPARE SUBJECT... -- YARDSTICK...: PREPARE runs before each
# run untimed (a fresh copy for pack); the subject goes first in odd pairs.
pair() {
  local name=$1 prepare=$2
  shift 2
  local subject=() yardstick=()
  while [ "$1" != "--" ]; do subject+=("$1"); shift; done
  shift
  yardstick=("$@")
  : >"$work/s" && : >"$work/y"
  for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
      $prepare; milliseconds "${subject[@]}" >>"$work/s"
      $prepare; milliseconds "${yardstick[@]}" >>"$work/y"
    else
      $prepare; milliseconds "${yardstick[@]}" >>"$work/y"
      $prepare; milliseconds "${subject[@]}" >>"$work/s"
    fi
  done
  local s y
  s=$(median <"$work/s")
  y=$(median <"$work/y")
  $prepare
  local memory
  memory=$(peak_kib "${subject[@]}")
  printf '%-34s %8s ms  yardstick %8s ms  x%-5s  peak %s KiB\n' "$name" "$s" "$y" \
    "$(awk -v s="$s" -v y="$y" 'BEGIN { printf "%.2f", y ? s / y : 0 }')" "$memory"
  echo "$s" >"$work/last"
}

fresh_copy() { cp "$table" "$work/packed.dbf"; }
nothing() { :; }
copy_and_sync() { cp "$table" "$work/copied.dbf" && sync "$work/copied.dbf"; }

run_at() {
  local count=$1
  table=$work/standard$count.dbf
  "$build/tabulor-gen" standard "$table" "$count"
  echo "== $count records of 148 bytes ($(($(stat -c %s "$table") / 1048576)) MiB), $pairs pairs, medians"
  pair "export --format csv" nothing "$tabulor" export --quiet --format csv "$table" "$work/out.csv" \
    -- "$build/csv_yardstick" "$table" "$work/yard.csv"
  csv=$(cat "$work/last")
  if command -v pgdbf >/dev/null; then
    pair "export to stdout (against pgdbf)" nothing "$tabulor" export --quiet --format csv "$table" - \
      -- pgdbf "$table"
  fi
  pair "pack (against cp + sync)" fresh_copy "$tabulor" pack --quiet "$work/packed.dbf" -- copy_and_sync
  pack=$(cat "$work/last")
  pair "export --format dbf (against cp)" nothing "$tabulor" export --quiet --format dbf "$table" "$work/out.dbf" \
    -- cp "$table" "$work/copied.dbf"
  dbf=$(cat "$work/last")
  rm -f "$table" "$work"/*.csv "$work"/*.dbf
  eval "times$count=\"$csv $pack $dbf\""
}

run_at 1000000
if [ "${LARGE:-0}" = 1 ]; then
  run_at 10000000
  read -r c1 p1 d1 <<<"$times1000000"
  read -r c10 p10 d10 <<<"$times10000000"
  awk -v c1="$c1" -v c10="$c10" -v p1="$p1" -v p10="$p10" -v d1="$d1" -v d10="$d10" 'BEGIN {
    printf "10M / 1M: csv x%.1f, pack x%.1f, dbf x%.1f (10.0 is linear)\n", c10 / c1, p10 / p1, d10 / d1 }'
fi
