# Drives a terminal program in a detached tmux session on a private tmux
# server, for end-to-end tests: start it at a given size, send keys, text or
# raw bytes, read the screen, wait for a text to appear (never longer than a
# timeout), and read the program's exit status. Source it from bash.
#
#   start_session WIDTH HEIGHT COMMAND [ARG...]
#   send KEY...            tmux key names: Up C-Up S-F7 M-a Enter KP+ ...
#   send_text TEXT         typed as it stands
#   send_bytes HEX...      raw bytes, e.g. 1b 5b 3c ... (mouse reports)
#   screen                 the pane's text; screen_colours: with SGR colours
#   wait_for TEXT [SECS]   until the screen shows TEXT; fails with the screen
#   wait_exit [SECS]       until the program ended; prints its exit status
#   resize WIDTH HEIGHT    the window changes size (the program gets SIGWINCH)
#   stop_session           ends the tmux server and everything in it
#   begin_checks LABEL     a work folder WORK (removed at exit, with the
#                          session), and pass / fail / check counting results
#   end_checks             prints "N passed, N failed"; fails when any did

# The session's own folder: the tmux server's socket and configuration, and
# the program's exit status. stop_session removes it.
E2E_DIR=""

tm() { tmux -S "$E2E_DIR/socket" -f "$E2E_DIR/tmux.conf" "$@"; }

# The terminal type inside the session: one with 16 colours or more when the
# machine knows it.
e2e_terminal_type() {
  for t in tmux-256color screen-256color screen; do
    if infocmp "$t" >/dev/null 2>&1; then echo "$t"; return; fi
  done
  echo screen
}

start_session() {
  local width=$1 height=$2
  shift 2
  stop_session
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tabulor-tmux-XXXXXX")
  cat >"$E2E_DIR/tmux.conf" <<EOF
set -g default-terminal "$(e2e_terminal_type)"
set -g remain-on-exit on
set -g set-clipboard on
set -s extended-keys on
set -s escape-time 0
set -g status off
EOF
  # The program's exit status goes to a file: tmux may be slow to collect it.
  tm new-session -d -s e2e -x "$width" -y "$height" -- \
    sh -c '"$@"; echo $? >"$0"' "$E2E_DIR/status" "$@"
}

send() { tm send-keys -t e2e "$@"; }
send_text() { tm send-keys -t e2e -l -- "$1"; }
send_bytes() { tm send-keys -t e2e -H "$@"; }
screen() { tm capture-pane -p -t e2e; }
screen_colours() { tm capture-pane -p -e -t e2e; }
resize() { tm resize-window -t e2e -x "$1" -y "$2"; }

# Runs the command until it succeeds, for at most SECS seconds.
poll_until() {
  local tries=$(($1 * 20))
  shift
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.05
  done
}
shows() { screen | grep -qF -- "$1"; }
status_known() { [ -s "$E2E_DIR/status" ]; }
shows_or_ended() { shows "$1" || status_known; }

wait_for() {
  poll_until "${2:-5}" shows_or_ended "$1"
  shows "$1" && return 0
  echo "FAIL: not shown: $1" >&2
  screen >&2
  return 1
}

wait_exit() {
  if ! poll_until "${1:-5}" status_known; then
    echo "FAIL: the program did not end" >&2
    screen >&2
    return 1
  fi
  cat "$E2E_DIR/status"
}

stop_session() {
  [ -n "$E2E_DIR" ] || return 0
  tm kill-server 2>/dev/null
  rm -rf "$E2E_DIR"
  E2E_DIR=""
}

begin_checks() {
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/tabulor-$1-XXXXXX")
  trap 'stop_session; rm -rf "$WORK"' EXIT
  PASSED=0
  FAILED=0
}
pass() { PASSED=$((PASSED + 1)); }
fail() { echo "FAIL: $*" >&2; FAILED=$((FAILED + 1)); }
check() { if "$@"; then pass; else fail "line ${BASH_LINENO[0]}: $*"; fi; }
end_checks() {
  stop_session
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" = 0 ]
}
