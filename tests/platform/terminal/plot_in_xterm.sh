#!/bin/sh
# The whole program in xterm (VT340 with sixel graphics) under Xvfb: a fit
# of York's straight line and its plot in the default settings, driven with
# xdotool, each key sent once xterm shows the text it answers. Checks the
# graph in a screenshot as pixels (frame, axes, curve and markers in their
# colours where the layout puts them), the first Esc saving data/plot001.bmp
# with its box over the graph, the screenshot equal to that file pixel for
# pixel, and the text screen back as it was after Enter.
# Usage: plot_in_xterm.sh XVFB XTERM XDOTOOL IMPORT PYTHON PROGRAM
set -u
. "$(dirname "$0")/xterm_common.sh"
. "$(dirname "$0")/plot_problem.sh"

DOWN=Down
ENTER=Return
press() { keys "$@"; }

write_problem
XTERM_COMMAND="cd '$WORK' && '$PROGRAM'; echo \$? > '$WORK/status'"
start_x
start_xterm
fit_problem
# The text screen as it stays.
await_that 'shot "$WORK/before" && sleep 1 && shot "$WORK/before2" && cmp -s "$WORK/before" "$WORK/before2"' \
  "the text screen does not settle"

press l
choose "Graph with :" 1
# The graph as pixels, drawn once: two screenshots alike.
holds_within 'shot "$WORK/graph" && check_shot plot "$WORK/graph" >/dev/null && sleep 1 &&
  shot "$WORK/graph2" && cmp -s "$WORK/graph" "$WORK/graph2"' || {
  check_shot plot "$WORK/graph"
  fail "the graph is not on the screen as pixels"
}

# The first Esc saves the graph and shows its box over it; a key takes the
# box away, and the graph is as it was.
keys Escape
await_that '[ -s "$WORK/data/plot001.bmp" ]' "Esc saved no data/plot001.bmp"
await_that 'shot "$WORK/box" && check_shot box "$WORK/box" >/dev/null' "no box over the graph after Esc"
keys space
await_that 'shot "$WORK/graph2" && cmp -s "$WORK/graph" "$WORK/graph2"' "the graph is not back after its box"
"$PYTHON" "$(dirname "$0")/shot_check.py" bmp "$WORK/data/plot001.bmp" || fail "data/plot001.bmp is not the graph"
"$PYTHON" "$(dirname "$0")/shot_check.py" shotbmp "$WORK/graph" "$WORK/data/plot001.bmp" "$SCREEN_W" "$SCREEN_H" ||
  fail "the screen does not show the picture of data/plot001.bmp"

# Enter ends the display: the text screen comes back, no picture left over.
keys Return
holds_within 'shot "$WORK/after" && same_text "$WORK/before" "$WORK/after" >/dev/null' || {
  same_text "$WORK/before" "$WORK/after"
  fail "the text screen did not come back as it was"
}

quit_program
echo "PASS"
exit 0
