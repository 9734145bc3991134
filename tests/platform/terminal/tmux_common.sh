# Shared by the terminal tests: a private tmux server for one pane named
# "karvo", a scratch working directory, and the waits on the pane's text.
# Sourced with TMUX_BIN and PROGRAM set; fails at once without tmux.
command -v "$TMUX_BIN" >/dev/null 2>&1 || {
  echo "FAIL: $TMUX_BIN not found (tools/deps.sh installs it)"
  exit 1
}
SOCKET="karvo-test-$$"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/karvo-tmux.XXXXXX") || exit 1
T() { "$TMUX_BIN" -L "$SOCKET" -f /dev/null "$@"; }
cleanup() { T kill-server >/dev/null 2>&1; rm -rf "$WORK"; }
trap cleanup EXIT
: "${TERM:=xterm-256color}"
export TERM

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  T capture-pane -p -t karvo 2>/dev/null
  exit 1
}

# Runs shell command $1 in the working directory in a detached pane "karvo"
# of 100 x 30, then writes its status to $WORK/status and keeps the pane
# for 5 s; $2 is the failure text when tmux does not start.
start_pane() {
  T new-session -d -s karvo -x 100 -y 30 "cd '$WORK' && $1; echo \$? > '$WORK/status'; sleep 5" ||
    fail "${2:-tmux did not start}"
}

line1() { T capture-pane -p -t karvo -S 0 -E 0 2>/dev/null; }

# Waits up to $2 tenths of a second until the pane shows text $1.
wait_for() {
  i=0
  while [ "$i" -lt "$2" ]; do
    T capture-pane -p -t karvo 2>/dev/null | grep -q -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# Waits until line 1 shows the stage bar.
wait_for_stage_bar() {
  i=0
  until line1 | grep -q "Base"; do
    [ "$i" -ge 100 ] && fail "no stage bar on line 1"
    sleep 0.1
    i=$((i + 1))
  done
}

# Waits up to $1 tenths of a second until the program has written its status.
wait_for_status() {
  i=0
  until [ -s "$WORK/status" ]; do
    [ "$i" -ge "$1" ] && return 1
    sleep 0.1
    i=$((i + 1))
  done
  return 0
}
