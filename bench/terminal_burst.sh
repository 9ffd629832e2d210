#!/usr/bin/env bash
# A burst of 200 PgDn typed at once into `tabulor` on the 1,000,000-record
# table at 160x53 cells, run inside tmux, for two builds of the program in
# turn (pairs, the order swapped each pair): the yardstick A and the subject B.
# It prints per build the median time from the burst to the screen showing
# its last record, and the write calls the burst cost (strace -c of a run with
# the burst minus a run without it, so start-up and closing are not counted).
#
#   bench/terminal_burst.sh DIR_A DIR_B [PAIRS] [TABLE]
#
# Each DIR holds a built `tabulor` with its plugins/ folder and
# libtabulor_platform.so (a build folder, or a copy of one). TABLE defaults
# to build/bench/million.dbf (cmake --build build --target bench_table).
set -euo pipefail

dirA=$1
dirB=$2
pairs=${3:-5}
table=${4:-$(dirname "$0")/../build/bench/million.dbf}
table=$(readlink -f "$table")
width=160
height=53
keys=200
# The cursor goes to the last row first (record 50), then each PgDn scrolls
# one grid page less one row (49 records).
target=$((50 + (keys - 1) * 49))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

session() { echo "tabulor-burst-$$"; }

# Starts the program of a build folder in a fresh tmux session, optionally
# under strace -c (its summary goes to $2), and waits for the first screen.
start() {
  local dir=$1 summary=${2:-}
  local run="env TABULOR_REGISTRY=$work/registry.reg LD_LIBRARY_PATH=$dir $dir/tabulor $table"
  if [[ -n $summary ]]; then
    run="strace -f -c -e trace=write,writev -o $summary $run"
  fi
  tmux new-session -d -s "$(session)" -x $width -y $height "$run"
  for _ in $(seq 500); do
    if tmux capture-pane -p -t "$(session)" 2>/dev/null | head -1 | grep -q "1/1000000"; then return 0; fi
    sleep 0.01
  done
  echo "the program did not start: $dir" >&2
  exit 1
}

# Waits until the title shows the burst's last record.
wait_for_target() {
  for _ in $(seq 20000); do
    if tmux capture-pane -p -t "$(session)" | head -1 | grep -q " $target/1000000"; then return 0; fi
    sleep 0.002
  done
  echo "the burst never reached record $target" >&2
  exit 1
}

burst() {
  local pgdn=()
  for _ in $(seq $keys); do pgdn+=(PgDn); done
  tmux send-keys -t "$(session)" "${pgdn[@]}"
}

stop() {
  tmux send-keys -t "$(session)" F10
  for _ in $(seq 500); do
    tmux has-session -t "$(session)" 2>/dev/null || return 0
    sleep 0.01
  done
  tmux kill-session -t "$(session)"
}

# Milliseconds from the burst to its last screen.
timed_burst() {
  local dir=$1
  start "$dir"
  sleep 0.2
  local t0 t1
  t0=$(date +%s%N)
  burst
  wait_for_target
  t1=$(date +%s%N)
  stop
  echo $(((t1 - t0) / 1000000))
}

write_calls() {
  awk '$NF == "write" || $NF == "writev" { sum += $4 } END { print sum + 0 }' "$1"
}

# Write calls of the burst alone.
burst_writes() {
  local dir=$1
  start "$dir" "$work/quiet.txt"
  sleep 0.2
  stop
  start "$dir" "$work/burst.txt"
  sleep 0.2
  burst
  wait_for_target
  stop
  sleep 0.2
  echo $(($(write_calls "$work/burst.txt") - $(write_calls "$work/quiet.txt")))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/a.ms"
: >"$work/b.ms"
for i in $(seq "$pairs"); do
  if ((i % 2)); then
    timed_burst "$dirA" >>"$work/a.ms"
    timed_burst "$dirB" >>"$work/b.ms"
  else
    timed_burst "$dirB" >>"$work/b.ms"
    timed_burst "$dirA" >>"$work/a.ms"
  fi
done
writesA=$(burst_writes "$dirA")
writesB=$(burst_writes "$dirB")
echo "A $dirA: median $(median <"$work/a.ms") ms over $pairs runs ($(tr '\n' ' ' <"$work/a.ms")), $writesA write calls"
echo "B $dirB: median $(median <"$work/b.ms") ms over $pairs runs ($(tr '\n' ' ' <"$work/b.ms")), $writesB write calls"
