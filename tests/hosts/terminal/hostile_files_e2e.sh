#!/bin/bash
# The `tabulor` program with the real plug-in on a sample table, one row per
# hostile file of the host: a registry, a language file or a help file that
# is damaged; then a FIFO, a device and a folder given as the table, and a
# table without records. Each row starts the program in a pseudo-terminal
# under tmux, expects what it must report or show, presses the row's keys
# and expects the program to end with the row's status (no crash, no hang):
# 0 when the table was shown, 1 (with a line saying so) when it could not
# be opened.
#   hostile_files_e2e.sh TABULOR_PROGRAM PLUGIN_MODULE SAMPLE_TABLE
# Exits 77 (skipped) without tmux.
set -u
TABULOR=$(realpath "$1")
MODULE=$(realpath "$2")
SAMPLE=$(realpath "$3")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "python3 is not installed: skipped"; exit 77; }
. "$(dirname "$0")/tmux_driver.sh"

begin_checks hostile

cp "$SAMPLE" "$WORK/"
for memo in "${SAMPLE%.*}".[DdFf][BbPp][Tt]; do [ -f "$memo" ] && cp "$memo" "$WORK/"; done
TABLE=$(basename "$SAMPLE")
PLUGIN_DIR=$(dirname "$MODULE")

# Writes the hostile file of a row: python3 -c CODE prints its bytes.
make_file() { python3 -c "import sys; sys.stdout.buffer.write($2)" >"$1"; }

# row NAME KIND BYTES EXPECT STATUS KEYS...
#   KIND: registry, lng or hlf; BYTES: a Python bytes expression;
#   EXPECT: a text the screen must show; KEYS: pressed then, one by one,
#   after which the program must have ended with STATUS.
#   KIND table: BYTES are the arguments before the table (the switches and
#   the path given as the table, split at blanks), the files unchanged.
#   KIND dbf: BYTES are the table's, opened for editing.
row() {
  local name=$1 kind=$2 bytes=$3 expect=$4 want=$5
  shift 5
  local plug="$WORK/plug-$name" registry="$WORK/$name.reg" table=("$TABLE")
  mkdir -p "$plug"
  cp "$MODULE" "$PLUGIN_DIR"/*.lng "$PLUGIN_DIR"/*.hlf "$plug/"
  case $kind in
    registry) make_file "$registry" "$bytes" ;;
    lng) make_file "$plug/TabulorEng.lng" "$bytes" ;;
    hlf) make_file "$plug/TabulorEng.hlf" "$bytes" ;;
    table) read -r -a table <<<"$bytes" ;;
    dbf) make_file "$WORK/$name.dbf" "$bytes"; table=(-e "$name.dbf") ;;
  esac
  # Standard error goes to a file: tmux drops a dead pane's last lines.
  start_session 100 30 sh -c 'exec "$@" 2>"$0"' "$WORK/$name.err" env -C "$WORK" LANG=C.UTF-8 LC_ALL=C.UTF-8 TABULOR_REGISTRY="$registry" \
    TMPDIR="$WORK" ESCDELAY=25 "$TABULOR" --plugin "$plug/$(basename "$MODULE")" "${table[@]}"
  if ! wait_for "$expect" 10; then
    fail "$name: should show '$expect'"
    return
  fi
  for key in "$@"; do
    dismiss_notices
    send "$key"
    sleep 0.2
  done
  local tries=100
  until status_known || [ "$tries" = 0 ]; do
    dismiss_notices
    sleep 0.1
    tries=$((tries - 1))
  done
  local status
  status=$(wait_exit 1)
  if [ "$status" != "$want" ]; then
    fail "$name: ended with '$status', not $want"
  elif [ "$want" = 1 ] && ! grep -q "^tabulor: the table was not opened$" "$WORK/$name.err"; then
    # Status 1 also ends a run the host could not start: the line says which.
    fail "$name: no line that the table was not opened: $(cat "$WORK/$name.err")"
  else
    pass
  fi
}

# The host shows a notice for each message a language file lacks; OK closes
# it, and the program goes on.
dismiss_notices() {
  local tries=300
  while shows "Incorrect or damaged" && [ "$tries" -gt 0 ]; do
    send Enter
    sleep 0.02
    tries=$((tries - 1))
  done
}

row registry_binary registry "bytes(range(256)) * 64" " 1/" 0 F10
row registry_no_header registry "b'[Software\\\\Far\\\\Plugins\\\\Tabulor]\\n\"Colors\"=\"a0\"\\n'" " 1/" 0 F10
row registry_values_of_wrong_types registry \
  "b'REGEDIT4\\n\\n[Software\\\\Far\\\\Plugins\\\\Tabulor]\\n\"Colors\"=hex(1):' + b','.join([b'41'] * 5000) + b'\\n\"MemExt\"=hex(1):' + b','.join([b'3a'] * 3000) + b'\\n\"ExpSep\"=dword:00000041\\n\"MaskChar\"=hex(1):\\n\"CodeTable\"=\"x\"\\n\"AutoSave\"=hex(4):01\\n\"CodeDefault\"=dword:ffffffff\\n'" \
  " 1/" 0 F10
row registry_cut_continuation registry \
  "b'REGEDIT4\\n[Software\\\\Far\\\\Plugins\\\\Tabulor]\\n\"Colors\"=hex(1):41,\\\\\\n'" " 1/" 0 F10
row lng_empty lng "b''" "Incorrect or damaged" 0 F10
row lng_binary lng "bytes(range(256)) * 16" "Incorrect or damaged" 0 F10
row lng_unterminated_quotes lng \
  "b'.Language=English,English\\n\\n\"Tabulor\\n\"\\\\\\n\"\\\\\"\\n' + b'\"x\\n' * 120" " 1/" 0 F10
row hlf_huge_tab_size hlf \
  "b'.Language=English,English\\n.Options TabSize=2147483647\\n@Functions\\n\$ #Tab\\tulor\\n ~bad link@\\n\\t\\t\\tx ~~ ## @@\\n@Contents\\n'" \
  " 1/" 0 F1 Escape F10
row hlf_no_topics hlf "bytes(range(256)) * 16" " 1/" 0 F1 Enter Escape F10
row hlf_cut_markup hlf \
  "b'.Language=English,English\\n@Functions\\n\$\\n^\\n@-\\n~\\n~x~@\\n#\\n' + b'\\t' * 5000 + b'\\n@+'" \
  " 1/" 0 F1 Tab Enter Escape Escape F10
# A table that cannot be opened ends the run with status 1 once its message
# is closed; a table without records that opens shows its information, and
# declining a first record ends with 0.
mkfifo "$WORK/fifo.dbf"
mkdir "$WORK/folder.dbf"
# A FIFO without a writer once hung the open of a read-only table.
row table_fifo table fifo.dbf "Cannot open or create the file" 1 Enter
row table_device table "-e -- /dev/zero" "the table is damaged" 1 Enter
row table_folder table folder.dbf "Cannot open or create the file" 1 Enter
row table_missing table "-e missing.dbf" "does not exist" 1 Enter
row table_without_records dbf \
  "b'\\x03\\x7c\\x01\\x1f' + bytes(4) + bytes([65, 0, 6, 0]) + bytes(20) + b'A' + bytes(10) + b'C' + bytes(4) + bytes([5]) + bytes(15) + b'\\r\\x1a'" \
  "has no records" 0 Escape

end_checks
