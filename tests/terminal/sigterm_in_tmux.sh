#!/bin/sh
# Starts the program in a detached tmux pane, waits for the stage bar, sends
# SIGTERM to it and checks that it ends at once with status 143 and leaves the
# terminal in its normal (cooked, echoing) mode.
# Usage: sigterm_in_tmux.sh TMUX PROGRAM
set -u
TMUX_BIN=$1
PROGRAM=$2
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

line1() { T capture-pane -p -t karvo -S 0 -E 0 2>/dev/null; }

# The program runs in the foreground of the pane (it needs the terminal); the
# inner shell tells its pid and becomes the program.
cat >"$WORK/run.sh" <<RUN
cd '$WORK' || exit 1
sh -c 'echo \$\$ > "$WORK/pid"; exec "$PROGRAM"'
echo \$? > '$WORK/status'
sleep 5
RUN
T new-session -d -s karvo -x 100 -y 30 "sh '$WORK/run.sh'" || fail "tmux did not start"
TTY=$(T display -p -t karvo '#{pane_tty}')

i=0
until line1 | grep -q "Base"; do
  [ "$i" -ge 100 ] && fail "no stage bar on line 1"
  sleep 0.1
  i=$((i + 1))
done
stty -a <"$TTY" | grep -q -- "-icanon" || fail "the program did not put the terminal in raw mode"

kill -TERM "$(cat "$WORK/pid")"
i=0
until [ -s "$WORK/status" ]; do
  [ "$i" -ge 30 ] && fail "the program did not end within 3 s of SIGTERM"
  sleep 0.1
  i=$((i + 1))
done
status=$(cat "$WORK/status")
[ "$status" = 143 ] || fail "exit status $status, expected 143"
modes=$(stty -a <"$TTY")
for mode in icanon echo isig; do
  echo "$modes" | grep -Eq -- "(^| )-$mode( |$)" && fail "terminal left with -$mode"
done
echo "PASS"
exit 0
