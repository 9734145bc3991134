#!/bin/sh
# Starts the program in a detached tmux pane of 100 x 30 (larger than the
# screen), waits for the stage bar on line 1, answers the quit question first
# with "No" (the program goes on), opens it again with a mouse click on "Quit"
# and answers "Yes" (the program ends with status 0).
# Usage: quit_in_tmux.sh TMUX PROGRAM
set -u
TMUX_BIN=$1
PROGRAM=$2
. "$(dirname "$0")/tmux_common.sh"

start_pane "'$PROGRAM'"

wait_for_stage_bar
line1 | grep -q "Quit" || fail "line 1 is not the stage bar"

T send-keys -t karvo q
wait_for "realy want to quit" || fail "no quit question after q"
T send-keys -t karvo Down Enter  # option 2, "No"
wait_for_gone "realy want to quit" || fail "the quit box stayed after No"
sleep 0.2
[ -e "$WORK/status" ] && fail "the program ended on No"
line1 | grep -q "Base" || fail "the stage bar is gone after No"

# A mouse click (xterm X10 report: press, release) on the word "Quit" of the bar.
col=$(line1 | awk '{ print index($0, "Quit") }')
[ "$col" -gt 0 ] || fail "no Quit on the bar"
x=$(printf "\\$(printf '%03o' $((32 + col)))")
T send-keys -t karvo -l "$(printf '\033[M ')$x!"
T send-keys -t karvo -l "$(printf '\033[M#')$x!"
wait_for "realy want to quit" || fail "no quit question after a click on Quit"
T send-keys -t karvo Enter  # option 1, "Yes"
wait_for_status || fail "the program did not end after Yes"
status=$(cat "$WORK/status")
[ "$status" = 0 ] || fail "exit status $status, expected 0"
[ -d "$WORK/LAST" ] || fail "no LAST folder in the working directory"
echo "PASS"
exit 0
