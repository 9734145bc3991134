#!/bin/sh
# Real mouse clicks (xdotool through the X server's test extension) in xterm
# (VT340) under Xvfb with TERM=xterm, the terminal type xterm gives by
# default: 8 colours and 64 colour pairs. Checks:
# - the stage bar in its colours (cyan, the hot letter of "Quit" red), not
#   in reverse video;
# - a click (press and release in one report) on "Quit" opens the quit
#   question and one on its "No" closes it; a click on "Base" opens its source
#   menu and one on its third option "basedata.dat file?" chooses it;
# - after a fit and its plot, a single click leaves the graph shown (Esc then
#   saves it), and a double click of the left button ends the display.
# Usage: click_in_xterm.sh XVFB XTERM XDOTOOL IMPORT PYTHON PROGRAM
set -u
. "$(dirname "$0")/xterm_common.sh"
. "$(dirname "$0")/plot_problem.sh"

DOWN=Down
ENTER=Return
# xterm turns its mouse reports off when it takes synthetic events
# (allowSendEvents forces allowMouseOps off), so this xterm takes none and
# every key goes, like the clicks, through the X server's test extension to
# the focused xterm.
keys() { "$XDOTOOL" key "$@" 2>/dev/null; }
press() { keys "$@"; }

# The column and row (from 1) of the first place where xterm shows $1.
where() { screen_text | awk -v text="$1" '{ c = index($0, text); if (c > 0) { print c, NR; exit } }'; }
# Screen pixels of the middle of cell (column $1, row $2): 10 x 20 cells
# after xterm's border of 2 pixels, the window at the top-left corner.
cell_x() { echo $((2 + ($1 - 1) * 10 + 5)); }
cell_y() { echo $((2 + ($1 - 1) * 20 + 10)); }
click_on() {
  at=$(where "$1")
  [ -n "$at" ] || fail "no \"$1\" on the screen"
  set -- $at
  "$XDOTOOL" mousemove "$(cell_x "$1")" "$(cell_y "$2")" click 1 || fail "xdotool did not click"
}
gone() { ! screen_text | grep -q -F -- "$1"; }

# The colours of cell (column $2, row $3) of screenshot $1 as "background
# foreground": the commonest pixel value of the cell and the commonest other.
cell_colours() {
  "$PYTHON" - "$1" "$2" "$3" "$SCREEN_W" <<'PY'
import collections, sys
data = open(sys.argv[1], "rb").read()
col, row, width = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
x0, y0 = 2 + (col - 1) * 10, 2 + (row - 1) * 20
count = collections.Counter()
for y in range(y0, y0 + 20):
    for x in range(x0, x0 + 10):
        i = 3 * (y * width + x)
        count[tuple(data[i:i + 3])] += 1
common = [c for c, _ in count.most_common(2)] + [None]
print(common[0], common[1])
PY
}
# Whether colour "(r, g, b)" is cyan / red / black-ish.
is_cyan() { "$PYTHON" -c "import sys; r,g,b=$1; sys.exit(0 if r < 60 and g > 150 and b > 150 else 1)"; }
is_red() { "$PYTHON" -c "import sys; r,g,b=$1; sys.exit(0 if r > 150 and g < 80 and b < 80 else 1)"; }

write_problem
XTERM_COMMAND="cd '$WORK' && echo \$TERM \$(tput colors) \$(tput pairs) > terminfo_seen && '$PROGRAM'; echo \$? > '$WORK/status'"
start_x
start_xterm -tn xterm -xrm 'XTerm*allowSendEvents: false'
await "Base  Func"
[ "$(cat "$WORK/terminfo_seen")" = "xterm 8 64" ] || fail "the program got $(cat "$WORK/terminfo_seen"), expected xterm 8 64"

# The bar: the blank between "Base" and "Func" cyan, the "Q" of "Quit" red on cyan.
set -- $(where "Quit")
quit_col=$1
holds_within 'shot "$WORK/bar" && colours=$(cell_colours "$WORK/bar" 6 1) &&
  is_cyan "$(echo "$colours" | sed "s/) (.*/)/")"' || fail "the stage bar is not cyan: $colours"
colours=$(cell_colours "$WORK/bar" "$quit_col" 1)
is_cyan "$(echo "$colours" | sed 's/) (.*/)/')" || fail "the Q of Quit is not on cyan: $colours"
is_red "$(echo "$colours" | sed 's/.*) (/(/')" || fail "the Q of Quit is not red: $colours"

# Clicks on the bar and on box options.
click_on Quit
await "realy want to quit"
click_on No
await_that 'gone "realy want to quit"' "a click on No did not close the quit question"
[ -s "$WORK/status" ] && fail "the program ended after No"
click_on Base
await "basedata.dat file?"
click_on "basedata.dat file?"
await "directory name"

# A new program for the fit and its plot.
kill "$XTERM_PID"
wait "$XTERM_PID" 2>/dev/null
XTERM_PID=
await_that '[ -z "$("$XDOTOOL" search --class xterm 2>/dev/null)" ]' "the first xterm did not close"
rm -f "$WORK/status"
start_xterm -tn xterm -xrm 'XTerm*allowSendEvents: false'
fit_problem
press l
choose "Graph with :" 1
await_that 'gone "Base  Func" && shot "$WORK/graph" && check_shot plot "$WORK/graph" >/dev/null' \
  "the graph is not on the screen"
# A single click (of the right button, which the box of the saved graph does
# not take, however soon the Esc after it is read): the display stays, so
# Esc saves the graph and shows its box.
"$XDOTOOL" mousemove 300 300 click 3 || fail "xdotool did not click"
keys Escape
await_that '[ -s "$WORK/data/plot001.bmp" ]' "Esc after a single click saved no data/plot001.bmp"
await_that 'shot "$WORK/box" && check_shot box "$WORK/box" >/dev/null' "no box over the graph after Esc"
keys space
await_that 'shot "$WORK/graph2" && cmp -s "$WORK/graph" "$WORK/graph2"' "the graph is not back after its box"
# A double click ends the display: the stage bar comes back.
"$XDOTOOL" mousemove 300 300 click --repeat 2 --delay 60 1 || fail "xdotool did not double-click"
await "Base  Func"
[ -s "$WORK/status" ] && fail "the program ended"
quit_program
echo "PASS"
exit 0
