#!/bin/sh
# The graphics screen as character symbols: the graph display test tool
# (graph_display_driver) in a detached tmux pane of 100 x 30, which answers
# the device attributes request without sixel. Checks that the picture is
# drawn with block symbols in its colours, that F12 arrives as the print key
# (extended 114: with no print server its box comes over the picture and goes
# again), that Esc saves plot001.bmp with its box, that a terminal made too
# small shows the enlarge notice and a larger one a larger picture, and that
# the text screen comes back cell by cell, attributes and cursor included.
# Usage: graph_in_tmux.sh TMUX DRIVER
set -u
TMUX_BIN=$1
PROGRAM=$2
. "$(dirname "$0")/tmux_common.sh"

# Lines of the pane that hold block symbols.
symbol_lines() {
  T capture-pane -p -t karvo | grep -c -F -e '▀' -e '▄' -e '█' -e '▌' -e '▐' -e '▖' -e '▗' -e '▘' \
    -e '▝' -e '▚' -e '▞' -e '▂' -e '▆' -e '▁' -e '▔' -e '▏' -e '▕' -e '▃' -e '▅' -e '▇' \
    -e '▉' -e '▊' -e '▋' -e '▍' -e '▎' -e '▙' -e '▛' -e '▜' -e '▟'
}
# Lines of the pane that show the picture's light grey background, as a
# background or an inverted foreground, in direct colour or as the nearest
# 256-colour entry (248), whichever the terminal was found to have.
picture_lines() {
  T capture-pane -e -p -t karvo | grep -c -e '8;2;170;170;170m' -e '8;5;248[m;]'
}

start_pane "env -u COLORTERM TERM=xterm-256color CUPS_SERVER='$WORK/no-cups' '$PROGRAM' '$WORK/keys'"
wait_for "GRAPH DISPLAY TEST" || fail "no text screen"
# The text screen once it is drawn to its end (the cursor put last where the
# tool leaves it) and stays as it is: two captures a second apart alike.
settled_text() {
  [ "$(T display -p -t karvo '#{cursor_x},#{cursor_y}')" = "9,11" ] &&
    T capture-pane -e -p -t karvo >"$1" && sleep 1 && T capture-pane -e -p -t karvo | cmp -s - "$1"
}
wait_until 'settled_text "$WORK/before"' || fail "the text screen does not settle with the cursor at column 10, row 12"
before_cursor=$(T display -p -t karvo '#{cursor_x},#{cursor_y}')

T send-keys -t karvo g
# A 4:3 picture over the 30 rows (cells twice as high as wide: 80 columns),
# drawn to its end: two captures a second apart alike.
wait_until '[ "$(picture_lines)" -eq 30 ] && [ "$(symbol_lines)" -ge 15 ] &&
  T capture-pane -e -p -t karvo >"$WORK/graph" && sleep 1 && T capture-pane -e -p -t karvo | cmp -s - "$WORK/graph"' ||
  fail "no picture of block symbols"
T capture-pane -p -t karvo | grep -q "GRAPH DISPLAY TEST" && fail "the text screen shows through the picture"
# The picture's colours, each as direct colour or its nearest 256-colour
# entry: light grey, light red, blue, light blue, light green, yellow.
for colour in "170;170;170 248" "255;85;85 203" "0;0;170 19" "85;85;255 63" "85;255;85 83" "255;255;85 227"; do
  rgb=${colour% *}
  index=${colour#* }
  grep -q -e "8;2;${rgb}m" -e "8;5;${index}[m;]" "$WORK/graph" || fail "colour $rgb ($index) is not in the picture"
done

# A box over the picture (the printer's, then the saved file's), its words
# $2 readable over the symbols, taken away by a key: the picture is as it was.
box_and_back() {
  wait_until '! T capture-pane -e -p -t karvo | cmp -s - "$WORK/graph"' || fail "no box over the picture after $1"
  wait_for "$2" || fail "the box after $1 does not read \"$2\""
  T send-keys -t karvo x
  wait_until 'T capture-pane -e -p -t karvo | cmp -s - "$WORK/graph"' || fail "the picture is not back after $1"
}
T send-keys -t karvo F12
box_and_back F12 "Printer is not ready !"
T send-keys -t karvo Escape
box_and_back Esc "Graph saved in plot001.bmp"
[ "$(wc -c <"$WORK/plot001.bmp")" -eq 153718 ] || fail "Esc saved no plot001.bmp of 153718 bytes"

T resize-window -t karvo -x 60 -y 20
wait_for "Please enlarge" || fail "no enlarge notice in a 60 x 20 terminal"
T resize-window -t karvo -x 120 -y 40
wait_until '[ "$(picture_lines)" -eq 40 ]' || fail "the picture was not drawn again at 120 x 40"
T capture-pane -p -t karvo | grep -q "Please enlarge" && fail "the enlarge notice stayed"
T resize-window -t karvo -x 100 -y 30
wait_until '[ "$(picture_lines)" -eq 30 ]' || fail "no picture back at 100 x 30"

T send-keys -t karvo Enter
wait_for "GRAPH DISPLAY TEST" || fail "the text screen did not come back"
wait_until 'T capture-pane -e -p -t karvo >"$WORK/after" && cmp -s "$WORK/before" "$WORK/after"' || {
  diff "$WORK/before" "$WORK/after" | head -20
  fail "the text screen differs from the one before the picture"
}
after_cursor=$(T display -p -t karvo '#{cursor_x},#{cursor_y}')
[ "$before_cursor" = "$after_cursor" ] || fail "cursor at $after_cursor, was at $before_cursor"
[ "$before_cursor" = "9,11" ] || fail "cursor at $before_cursor, expected column 10, row 12"

T send-keys -t karvo q
wait_for_status || fail "the tool did not end"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
printf '0/114\n27/0\n13/0\n' | cmp -s - "$WORK/keys" || fail "keys read: $(tr '\n' ' ' <"$WORK/keys")"

# The same text screen in the C locale: the tool (as the program) falls back
# to a UTF-8 locale of its own for the line drawing and the shades.
T kill-session -t karvo
rm -f "$WORK/status"
start_pane "env -u LANG -u COLORTERM LC_ALL=C TERM=xterm-256color '$PROGRAM' '$WORK/keys_c'" "tmux did not start again"
wait_until 'settled_text "$WORK/in_c"' || fail "the text screen does not settle in the C locale"
cmp -s "$WORK/before" "$WORK/in_c" || {
  diff "$WORK/before" "$WORK/in_c" | head -20
  fail "the text screen in the C locale differs from the one in C.UTF-8"
}
T kill-session -t karvo
rm -f "$WORK/status"
start_pane "TERM=vt100 '$PROGRAM' '$WORK/keys'" "tmux did not start again"
wait_for "GRAPH DISPLAY TEST" || fail "no text screen on vt100"
T send-keys -t karvo g
wait_for "Sorry! The computer is not provided with EGA or VGA card." || fail "no refusal on vt100"
wait_for "Press any key" || fail "the refusal does not wait for a key"
T send-keys -t karvo x
wait_for_status || fail "the tool did not end after the refusal"
[ "$(cat "$WORK/status")" = 3 ] || fail "exit status $(cat "$WORK/status") after the refusal, expected 3"
echo "PASS"
exit 0
