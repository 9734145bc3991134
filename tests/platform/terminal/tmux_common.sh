# Shared by the terminal tests: a private tmux server for one pane named
# "karvo", a scratch working directory, and the waits on the pane's text.
# Sourced with TMUX_BIN and PROGRAM set (and PYTHON, by the tests that need
# it); fails at once without tmux or that Python.
#
# Nothing of the calling shell reaches the pane: the server listens on a
# socket in the test's own scratch directory (never a shared name in
# /tmp/tmux-UID, so runs side by side and a developer's own tmux are left
# alone), HOME is a directory of its own, the shell that runs the pane's
# command is /bin/sh, the program's locale is C.UTF-8 (a test that tries
# another says so; tmux itself takes a UTF-8 locale whatever the caller's),
# and LINES and COLUMNS, which curses would take over the pane's real size,
# are not set.
command -v "$TMUX_BIN" >/dev/null 2>&1 || {
  echo "FAIL: $TMUX_BIN not found (tools/deps.sh installs it)"
  exit 1
}
if [ -n "${PYTHON:-}" ] && ! command -v "$PYTHON" >/dev/null 2>&1; then
  echo "FAIL: $PYTHON not found (tools/deps.sh installs it)"
  exit 1
fi
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/karvo-tmux.XXXXXX") || exit 1
WORK="$SCRATCH/work"
SOCKET="$SCRATCH/socket"
mkdir "$WORK" "$SCRATCH/home" || exit 1
# A Unix socket path has room for 107 bytes.
[ "${#SOCKET}" -lt 100 ] || {
  echo "FAIL: the scratch directory $SCRATCH is too long a path for tmux's socket (set TMPDIR shorter)"
  rm -rf "$SCRATCH"
  exit 1
}
HOME="$SCRATCH/home"
SHELL=/bin/sh
LANG=C.UTF-8
export HOME SHELL LANG
unset LC_ALL LC_CTYPE LANGUAGE LINES COLUMNS TMUX TMUX_PANE
# The terminal type of the tmux commands themselves, never the caller's (a
# CI may have none or "dumb"); the pane's is tmux's default-terminal unless
# a script sets another in the pane's command.
TERM=xterm-256color
export TERM
T() { "$TMUX_BIN" -S "$SOCKET" -f /dev/null "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; rm -rf "$SCRATCH"; }
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  T capture-pane -p -t karvo 2>/dev/null
  exit 1
}

# Every wait polls for its condition for up to WAIT_SECONDS, however loaded
# the machine: the test fails only when the condition never comes.
WAIT_SECONDS=60

# Runs shell command $1 in the working directory in a detached pane "karvo"
# of 100 x 30, then writes its status to $WORK/status and keeps the pane
# for 5 s; $2 is the failure text when tmux does not start.
start_pane() {
  T new-session -d -s karvo -x 100 -y 30 "cd '$WORK' && $1; echo \$? > '$WORK/status'; sleep 5" \
    2>"$SCRATCH/tmux.err" || fail "${2:-tmux did not start}: $(cat "$SCRATCH/tmux.err")"
}

line1() { T capture-pane -p -t karvo -S 0 -E 0 2>/dev/null; }

# Waits until the command $1 succeeds; false when it never did.
wait_until() {
  deadline=$(($(date +%s) + WAIT_SECONDS))
  until eval "$1"; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
  return 0
}

# Waits until the pane shows text $1; false when it never did.
wait_for() {
  wanted=$1
  wait_until 'T capture-pane -p -t karvo 2>/dev/null | grep -q -- "$wanted"'
}

# Waits until the pane no longer shows text $1; false when it stayed.
wait_for_gone() {
  unwanted=$1
  wait_until '! T capture-pane -p -t karvo 2>/dev/null | grep -q -- "$unwanted"'
}

# Waits until line 1 shows the stage bar.
wait_for_stage_bar() { wait_until 'line1 | grep -q "Base"' || fail "no stage bar on line 1"; }

# Waits until the program has written its status; false when it never did.
wait_for_status() { wait_until '[ -s "$WORK/status" ]'; }

# For the pane "karvo" of a whole program (plot_problem.sh's names): its text,
# its text with colours, keys sent to it, and the number of its lines in the
# graph's light grey (as direct colour or as the nearest 256-colour entry).
DOWN=Down
ENTER=Enter
screen_text() { T capture-pane -p -t karvo; }
press() { T send-keys -t karvo "$@"; }
pane() { T capture-pane -e -p -t karvo; }
graph_lines() { pane | grep -c -e '8;2;170;170;170m' -e '8;5;248[m;]'; }
