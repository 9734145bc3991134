#!/bin/sh
# The whole program in a detached tmux pane of 80 x 25 (no sixel: the graph
# as block symbols, a cell about 10 x 19 picture pixels): York's straight line
# fitted and plotted in the default settings. The fitted curve shows in its
# light blue along the line (pane_check.py york80), the box of the first Esc
# stands in words, "Graph saved in data/plot001.bmp", a key takes it away,
# and Enter ends the display.
# Usage: plot_symbols_in_tmux.sh TMUX PYTHON PROGRAM
set -u
TMUX_BIN=$1
PYTHON=$2
PROGRAM=$3
. "$(dirname "$0")/tmux_common.sh"
. "$(dirname "$0")/plot_problem.sh"

write_problem
# The program's own size, 80 x 25; the terminal type as in plot_in_tmux.sh.
T new-session -d -s karvo -x 80 -y 25 \
  "cd '$WORK' && env -u COLORTERM TERM=tmux-256color '$PROGRAM'; echo \$? > '$WORK/status'; sleep 5" ||
  fail "tmux did not start"
fit_problem

press l
choose "Graph with :" 1
# The graph over the 25 rows, drawn to its end: two captures a second apart alike.
await_that '[ "$(graph_lines)" -eq 25 ] && pane >"$WORK/graph" && sleep 1 && pane | cmp -s - "$WORK/graph"' \
  "no graph over the 25 rows of the pane"
"$PYTHON" "$(dirname "$0")/pane_check.py" york80 "$WORK/graph" || fail "the fitted line does not show"

# The first Esc saves the graph; its box says so in words.
press Escape
await "Graph saved in data/plot001.bmp"
[ "$(wc -c <"$WORK/data/plot001.bmp")" -eq 153718 ] || fail "plot001.bmp is not 153718 bytes"
press Space
await_that 'pane | cmp -s - "$WORK/graph"' "the graph is not back after the box"
screen_text | grep -q -F "Graph saved in" && fail "the box's words stayed"

press Enter
await "Base  Func"
quit_program
echo "PASS"
exit 0
