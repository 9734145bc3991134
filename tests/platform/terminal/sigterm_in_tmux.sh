#!/bin/sh
# Starts the program in a detached tmux pane, waits for the stage bar, sends
# SIGTERM to it and checks that it ends at once with status 143 and leaves the
# terminal in its normal (cooked, echoing) mode.
# Usage: sigterm_in_tmux.sh TMUX PROGRAM
set -u
TMUX_BIN=$1
PROGRAM=$2
. "$(dirname "$0")/tmux_common.sh"

# The program runs in the foreground of the pane (it needs the terminal); the
# inner shell tells its pid and becomes the program.
cat >"$WORK/run.sh" <<RUN
cd '$WORK' || exit 1
sh -c 'echo \$\$ > "$WORK/pid"; exec "$PROGRAM"'
echo \$? > '$WORK/status'
sleep 5
RUN
T new-session -d -s karvo -x 100 -y 30 "sh '$WORK/run.sh'" 2>"$SCRATCH/tmux.err" ||
  fail "tmux did not start: $(cat "$SCRATCH/tmux.err")"
TTY=$(T display -p -t karvo '#{pane_tty}')

wait_for_stage_bar
stty -a <"$TTY" | grep -q -- "-icanon" || fail "the program did not put the terminal in raw mode"

kill -TERM "$(cat "$WORK/pid")"
wait_for_status || fail "the program did not end after SIGTERM"
status=$(cat "$WORK/status")
[ "$status" = 143 ] || fail "exit status $status, expected 143"
modes=$(stty -a <"$TTY")
for mode in icanon echo isig; do
  echo "$modes" | grep -Eq -- "(^| )-$mode( |$)" && fail "terminal left with -$mode"
done
echo "PASS"
exit 0
