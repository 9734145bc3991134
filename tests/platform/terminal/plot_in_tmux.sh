#!/bin/sh
# The whole program in a detached tmux pane (no sixel: the graph as block
# symbols): a fit of York's straight line and its plot in the default
# settings. Checks the graph in symbols over the whole pane, tinted by its
# elements where they belong (pane_check.py),
# the first Esc saving data/plot001.bmp with its box over the graph, and the
# output window back cell by cell, attributes included, after Enter.
# Usage: plot_in_tmux.sh TMUX PYTHON PROGRAM
set -u
TMUX_BIN=$1
PYTHON=$2
PROGRAM=$3
. "$(dirname "$0")/tmux_common.sh"
. "$(dirname "$0")/plot_problem.sh"

# Rows 2 to 25 of the text screen with their attributes.
output_window() { T capture-pane -e -p -t karvo -S 1 -E 24; }

write_problem
# The pane's own terminal type: under xterm-256color curses would erase with
# the background colour, and capture-pane does not report the colour of cells
# so erased, which the comparison of the output window needs.
start_pane "env -u COLORTERM TERM=tmux-256color '$PROGRAM'"
fit_problem
await_that 'output_window >"$WORK/before" && sleep 1 && output_window | cmp -s - "$WORK/before"' \
  "the output window does not settle"

press l
choose "Graph with :" 1
# The graph over the whole pane (a 4:3 picture of cells twice as high as
# wide: 30 rows), drawn to its end: two captures a second apart alike.
await_that '[ "$(graph_lines)" -eq 30 ] && pane >"$WORK/graph" && sleep 1 && pane | cmp -s - "$WORK/graph"' \
  "no graph over the 30 rows of the pane"
screen_text | grep -q "Base  Func" && fail "the stage bar shows through the graph"
# Block symbols over the whole pane, tinted by the frame, the axes and the
# figures where the layout puts them.
[ "$(grep -c -F -e '▀' -e '▄' -e '█' -e '▌' -e '▐' -e '▖' -e '▗' -e '▘' -e '▝' -e '▚' -e '▞' "$WORK/graph")" -ge 15 ] ||
  fail "the graph is not drawn in block symbols"
"$PYTHON" "$(dirname "$0")/pane_check.py" york "$WORK/graph" || fail "the graph's symbols are not in their colours"

# The first Esc saves the graph and shows its box over it; a key takes the
# box away, and the graph is as it was.
press Escape
await_that '[ -s "$WORK/data/plot001.bmp" ]' "Esc saved no data/plot001.bmp"
[ "$(wc -c <"$WORK/data/plot001.bmp")" -eq 153718 ] || fail "plot001.bmp is not 153718 bytes"
await_that '! pane | cmp -s - "$WORK/graph"' "no box over the graph after Esc"
press Space
await_that 'pane | cmp -s - "$WORK/graph"' "the graph is not back after the box"

# Enter ends the display: the output window comes back as it was.
press Enter
holds_within 'output_window | cmp -s - "$WORK/before"' || {
  output_window | diff "$WORK/before" - | head -20
  fail "the output window differs from the one before the plot"
}

quit_program
echo "PASS"
exit 0
