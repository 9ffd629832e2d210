#!/bin/bash
# The `tabulor` program end to end: started in a pseudo-terminal under tmux
# with the echo plug-in, it is driven with keys, text, mouse reports and a
# window resize, and the screen is read back. Also: the editor bridge with a
# scripted $VISUAL, the clipboard through OSC 52 into tmux, the plug-in's Esc
# polling, SIGTERM, the configuration and panel starts, and the refusals
# (no terminal, a small one, a bad option, name or module).
# Last, the real plug-in on a sample table and its configuration dialog, when
# both are given and exist.
#   e2e_test.sh TABULOR_PROGRAM PLUGIN_MODULE [REAL_MODULE SAMPLE_TABLE]
# Exits 77 (skipped) without tmux.
set -u
TABULOR=$(realpath "$1")
PLUGIN=$(realpath "$2")
REAL_MODULE=${3:-}
SAMPLE=${4:-}
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
. "$(dirname "$0")/tmux_driver.sh"

begin_checks e2e

# Every run gets its own registry file and temporary folder, and a UTF-8
# locale whose OEM code page is 437.
run_tabulor() {
  local width=$1 height=$2
  shift 2
  start_session "$width" "$height" env -C "$WORK" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    TABULOR_REGISTRY="$WORK/registry.reg" TMPDIR="$WORK" ESCDELAY=25 \
    VISUAL="${E2E_VISUAL:-false}" "$TABULOR" --plugin "$PLUGIN" "$@"
}

# --- refusals ------------------------------------------------------------
out=$("$TABULOR" --plugin "$PLUGIN" t.dbf </dev/null 2>&1); status=$?
check [ "$status" = 1 ]
check grep -q "needs a terminal" <<<"$out"
out=$("$TABULOR" --bogus 2>&1); status=$?
check [ "$status" = 1 ]
check grep -q "unknown option '--bogus'" <<<"$out"
check grep -q "^tabulor [0-9]" <<<"$("$TABULOR" --version)"
check grep -q "Usage: tabulor" <<<"$("$TABULOR" --help)"
out=$("$TABULOR" --plugin "$WORK/none.so" t.dbf 2>&1); status=$?
check [ "$status" = 1 ]
check grep -q "no plug-in module at $WORK/none.so" <<<"$out"

# (The message goes to a file: tmux can lose the last screen of a program
# that ends at once.)
start_session 70 20 sh -c 'exec "$0" --plugin "$1" t.dbf 2>"$2"' "$TABULOR" "$PLUGIN" \
  "$WORK/small.txt"
check [ "$(wait_exit)" = 1 ]
check grep -qF "the terminal has 70 x 20 cells; Tabulor needs at least 80 x 25" "$WORK/small.txt"

# --- the command line reaches the plug-in, keys reach its dialog ---------
run_tabulor 80 25 /E "my table.dbf"
check wait_for 'Echo: /E "my table.dbf"'

# tmux key names and the host key codes they must arrive as.
while read -r name code; do
  send "$name"
  wait_for "key $code" || fail "key $name should arrive as $code"
done <<'EOF'
Up 0x00000126
C-Up 0x01000126
S-Up 0x04000126
M-Left 0x02000125
Home 0x00000124
C-Home 0x01000124
End 0x00000123
PPage 0x00000121
C-NPage 0x01000122
IC 0x0000012D
S-DC 0x0400012E
C-IC 0x0100012D
F2 0x00000171
F5 0x00000174
S-F7 0x04000176
M-F8 0x02000177
C-F2 0x01000171
S-F10 0x04000179
F12 0x0000017B
KP+ 0x0000016B
KP- 0x0000016D
KP* 0x0000016A
M-* 0x0100016A
C-d 0x01000044
S-Enter 0x0400000D
M-a 0x02000041
M-A 0x06000041
BTab 0x04000009
EOF

# The colour grid: '#' in each of the 16 foreground colours, box drawing.
check wait_for "################"
check wait_for "─│┌┐└┘┼═║╔╗╚╝░▒█"
colours=$(screen_colours)
check grep -q $'\e\\[31m#' <<<"$colours"    # attribute 0x04: red
check grep -q $'\e\\[9[0-7]m#' <<<"$colours"  # bright foregrounds

# Mouse: a left click inside the colour grid (relative to it), then on the
# frame; the wheel arrives as a key.
send_bytes 1b 5b 3c 30 3b 35 3b 39 4d 1b 5b 3c 30 3b 35 3b 39 6d
check wait_for "mouse 5 at 2,1 buttons 1 flags 0"
send_bytes 1b 5b 3c 32 3b 36 3b 39 4d 1b 5b 3c 32 3b 36 3b 39 6d
check wait_for "mouse 5 at 3,1 buttons 2 flags 0"
send_bytes 1b 5b 3c 30 3b 36 3b 39 4d 1b 5b 3c 30 3b 36 3b 39 6d \
  1b 5b 3c 30 3b 36 3b 39 4d 1b 5b 3c 30 3b 36 3b 39 6d  # two clicks at once: a double
check wait_for "mouse 5 at 3,1 buttons 1 flags 2"
send_bytes 1b 5b 3c 36 35 3b 31 30 3b 31 30 4d
check wait_for "key 0x00000204"

# The window grows: the dialog hears of the new console size.
resize 100 30
check wait_for "console 100x30"

# Ctrl+C copies; the text reaches tmux's buffer through OSC 52.
send C-c
check wait_for "clipboard set"
sleep 0.2
check [ "$(tm show-buffer 2>/dev/null)" = "echo ─ clip" ]

# A message box: its buttons and Esc.
send F9
check wait_for "Pick one"
send Escape
check wait_for "message -1"

# The plug-in polls the console for Esc while it works, as a progress meter does.
send F7
check wait_for "polling"
send Escape
check wait_for "esc seen"

# Typing into the edit field, with the cursor after the text; then Enter
# ends the dialog with its text.
send_text "héllo wörld"
check wait_for "héllo wörld"
# (the resize above centred the 60 x 14 dialog: it now starts at 20,8)
check [ "$(tm display -p -t e2e '#{cursor_x},#{cursor_y}')" = "33,18" ]
send Enter
check wait_for "exit 6 text [héllo wörld]"
send Enter
check [ "$(wait_exit)" = 0 ]

# A name in the code page reaches the plug-in in it; the bytes of one
# outside it come escaped (0x7F, shown as ⌂, and two hexadecimal digits), so
# that the file still opens by its name.
run_tabulor 80 25 "café.dbf"
check wait_for "Echo: café.dbf"
run_tabulor 80 25 "日本.dbf"
check wait_for "Echo: ⌂E6⌂97⌂A5⌂E6⌂9C⌂AC.dbf"
# A double quote cannot be passed; the message says why and what to do.
start_session 80 25 sh -c 'exec "$0" --plugin "$1" "a\"b.dbf" 2>"$2"' "$TABULOR" "$PLUGIN" \
  "$WORK/name.txt"
check [ "$(wait_exit)" = 1 ]
check grep -qF "Open it from the folder list" "$WORK/name.txt"

# --- the external editor -------------------------------------------------
E2E_VISUAL="sed -i s/alpha/gamma/" run_tabulor 80 25 t.dbf
check wait_for "Echo: t.dbf"
send F4
check wait_for "editor 1: gamma"
E2E_VISUAL="true" run_tabulor 80 25 t.dbf
send F4
check wait_for "editor 2: alpha"
E2E_VISUAL="exit 1; :" run_tabulor 80 25 t.dbf
send F4
check wait_for "editor 2: alpha"
# Characters the code page lacks: the user is asked before they are lost.
E2E_VISUAL="sed -i s/alpha/日本/" run_tabulor 80 25 t.dbf
send F4
check wait_for "[E]dit again, [S]tore them as '?', or [D]iscard the changes?"
check wait_for "2 character(s) of the edited text are not in code page 437"
check wait_for "(the first on line 1)."
send_text "d"
send Enter
check wait_for "editor 2: alpha"
send F4
check wait_for "[E]dit again"
send_text "s"
send Enter
check wait_for "editor 1: ??"
# The edited files go when the run ends (the plug-in asked for that).
send Escape
check wait_for "Echo closed"
send Enter
check [ "$(wait_exit)" = 0 ]
check [ -z "$(find "$WORK" -maxdepth 1 -name 'echo*' -print)" ]

# SIGTERM closes the dialogs in order; the status says it was the signal.
run_tabulor 80 25 t.dbf
check wait_for "Echo: t.dbf"
kill -TERM "$(pgrep -P "$(tm display -p -t e2e '#{pane_pid}')")"
check [ "$(wait_exit)" = 143 ]

# A module that is no plug-in: the core's reason, and status 1.
start_session 80 25 sh -c 'exec "$0" --plugin /etc/hostname t.dbf 2>"$1"' "$TABULOR" \
  "$WORK/module.txt"
check [ "$(wait_exit)" = 1 ]
check grep -q "^tabulor: ." "$WORK/module.txt"

# --- the configuration and the panel -------------------------------------
run_tabulor 80 25 --config
check wait_for "Echo configuration"
check wait_for "item 0"
send Enter
check [ "$(wait_exit)" = 0 ]

mkdir -p "$WORK/panel"
: >"$WORK/panel/people.dbf"
start_session 80 25 env -C "$WORK/panel" LANG=C.UTF-8 TABULOR_REGISTRY="$WORK/registry.reg" \
  "$TABULOR" --plugin "$PLUGIN"
check wait_for "people.dbf"
send End Enter
check wait_for "Echo: panel people.dbf"

# A table marked 866 (header byte 29) opened from the folder list: the host
# takes 866 for the run, and the terminal shows its Cyrillic name with it.
printf '\003\000\000\000\000\000\000\000\101\000\001\000%017s\145\000\000' '' | tr ' ' '\0' \
  >"$WORK/panel/рус.dbf"
start_session 80 25 env -C "$WORK/panel" LANG=C.UTF-8 TABULOR_REGISTRY="$WORK/registry.reg" \
  "$TABULOR" --plugin "$PLUGIN"
check wait_for "???.dbf"
send End Enter
check wait_for "Echo: panel рус.dbf"

# --- the real plug-in ----------------------------------------------------
if [ -f "$REAL_MODULE" ] && [ -f "$SAMPLE" ]; then
  cp "$SAMPLE" "$WORK/"
  for memo in "${SAMPLE%.*}".[DdFf][BbPp][Tt]; do [ -f "$memo" ] && cp "$memo" "$WORK/"; done
  table=$(basename "$SAMPLE")
  start_session 100 30 env -C "$WORK" LANG=C.UTF-8 TABULOR_REGISTRY="$WORK/real.reg" \
    TMPDIR="$WORK" "$TABULOR" --plugin "$(realpath "$REAL_MODULE")" "$table"
  check wait_for "$table"
  check wait_for " 1/"
  # The title ends with the current record and the record count.
  on_last_record() { screen | head -1 | grep -qE ' ([0-9]+)/\1 *$'; }
  send C-NPage
  poll_until 5 on_last_record || fail "Ctrl+PgDn should reach the last record"
  # A smaller terminal has cropped and scrolled what it showed: the whole
  # screen is drawn again, title on top, and the cursor keeps its record.
  resize 90 26
  title_on_top() { screen | head -1 | grep -qF " $table" && screen | sed -n 2p | grep -q '^\*'; }
  poll_until 5 title_on_top || fail "after a resize the title and header should be on top"
  poll_until 5 on_last_record || fail "after a resize the cursor should keep the last record"
  send Escape
  check [ "$(wait_exit)" = 0 ]
  # The configuration menu's start: the settings dialog, left with Esc.
  start_session 80 25 env -C "$WORK" LANG=C.UTF-8 TABULOR_REGISTRY="$WORK/real.reg" \
    "$TABULOR" --plugin "$(realpath "$REAL_MODULE")" --config
  check wait_for "Charset of tables"
  check wait_for "[ Save ] [ Cancel ]"
  send Escape
  check [ "$(wait_exit)" = 0 ]
fi

end_checks
