#!/bin/sh
# The whole program in xterm (VT340 with sixel graphics) under Xvfb: a fit
# of York's straight line and its plot in the default settings, driven with
# xdotool. xterm logs what the program writes, so each key waits for the
# text it answers. Checks the graph in a screenshot as pixels (frame, axes,
# curve and markers in their colours), the first Esc saving plot001.bmp, and
# the text screen back as it was after Enter.
# Usage: plot_in_xterm.sh XVFB XTERM XDOTOOL IMPORT PYTHON PROGRAM
set -u
XVFB=$1
XTERM=$2
XDOTOOL=$3
IMPORT=$4
PYTHON=$5
PROGRAM=$6
WORK=$(mktemp -d "${TMPDIR:-/tmp}/karvo-xterm.XXXXXX") || exit 1
. "$(dirname "$0")/xterm_common.sh"
. "$(dirname "$0")/plot_problem.sh"

LOG="$WORK/output.log"
MARK=0
DOWN=Down
ENTER=Return
# The text written since the last key.
await() {
  i=0
  until tail -c +$((MARK + 1)) "$LOG" 2>/dev/null | grep -a -q -F -- "$1"; do
    [ "$i" -ge 300 ] && fail "waited in vain for \"$1\""
    sleep 0.1
    i=$((i + 1))
  done
}
press() {
  MARK=$(wc -c <"$LOG")
  keys "$@"
}

write_problem
XTERM_COMMAND="cd '$WORK' && '$PROGRAM'; echo \$? > '$WORK/status'"
start_x
: >"$LOG"
start_xterm -l -lf "$LOG"
fit_problem
sleep 0.5
shot "$WORK/before"

press l
choose "Graph with :" 1
i=0
until sleep 0.2 && shot "$WORK/graph" && check_shot plot "$WORK/graph" >/dev/null; do
  i=$((i + 1))
  [ "$i" -ge 100 ] && {
    check_shot plot "$WORK/graph"
    fail "the graph is not on the screen as pixels"
  }
done

keys Escape
i=0
until [ -s "$WORK/data/plot001.bmp" ]; do
  [ "$i" -ge 50 ] && fail "Esc saved no data/plot001.bmp"
  sleep 0.1
  i=$((i + 1))
done
sleep 0.5
keys space  # the box "Graph saved in ..." over the graph
sleep 0.5
"$PYTHON" "$(dirname "$0")/shot_check.py" bmp "$WORK/data/plot001.bmp" || fail "data/plot001.bmp is not the graph"
keys Return
i=0
until sleep 0.2 && shot "$WORK/after" && same_text "$WORK/before" "$WORK/after" >/dev/null; do
  i=$((i + 1))
  [ "$i" -ge 50 ] && {
    same_text "$WORK/before" "$WORK/after"
    fail "the text screen did not come back as it was"
  }
done

press q
choose "realy want to quit" 1
i=0
until [ -s "$WORK/status" ]; do
  [ "$i" -ge 50 ] && fail "the program did not end"
  sleep 0.1
  i=$((i + 1))
done
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
echo "PASS"
exit 0
