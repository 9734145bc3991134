#!/bin/sh
# The whole program in a detached tmux pane (no sixel: the graph as block
# symbols): a fit of York's straight line and its plot in the default
# settings. Checks the graph in symbols over the whole pane, the first Esc
# saving plot001.bmp, and the output window back cell by cell after Enter.
# Usage: plot_in_tmux.sh TMUX PROGRAM
set -u
TMUX_BIN=$1
PROGRAM=$2
. "$(dirname "$0")/tmux_common.sh"
. "$(dirname "$0")/plot_problem.sh"

DOWN=Down
ENTER=Enter
await() { wait_for "$1" 300 || fail "waited in vain for \"$1\""; }
press() { T send-keys -t karvo "$@"; }
# Lines of the pane in the graph's light grey, as direct colour or as the
# nearest 256-colour entry.
graph_lines() { T capture-pane -e -p -t karvo | grep -c -e '8;2;170;170;170m' -e '8;5;248[m;]'; }
# Rows 2 to 25 of the text screen with their attributes.
output_window() { T capture-pane -e -p -t karvo -S 1 -E 24; }

write_problem
T new-session -d -s karvo -x 100 -y 30 \
  "cd '$WORK' && env -u COLORTERM TERM=xterm-256color '$PROGRAM'; echo \$? > '$WORK/status'; sleep 5" ||
  fail "tmux did not start"
fit_problem
sleep 0.5
output_window >"$WORK/before"

press l
choose "Graph with :" 1
i=0
until [ "$(graph_lines)" -eq 30 ]; do
  [ "$i" -ge 100 ] && fail "no graph over the 30 rows of the pane"
  sleep 0.1
  i=$((i + 1))
done
T capture-pane -p -t karvo | grep -q "Base  Func" && fail "the stage bar shows through the graph"

press Escape
i=0
until [ -s "$WORK/data/plot001.bmp" ]; do
  [ "$i" -ge 50 ] && fail "Esc saved no data/plot001.bmp"
  sleep 0.1
  i=$((i + 1))
done
[ "$(wc -c <"$WORK/data/plot001.bmp")" -eq 153718 ] || fail "plot001.bmp is not 153718 bytes"
sleep 0.3
press Space  # the box "Graph saved in ..." over the graph
sleep 0.3
press Enter
await "Base  Func"
sleep 0.3
output_window >"$WORK/after"
cmp -s "$WORK/before" "$WORK/after" || fail "the output window differs from the one before the plot"

press q
choose "realy want to quit" 1
wait_for_status 50 || fail "the program did not end"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
echo "PASS"
exit 0
