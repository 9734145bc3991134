#!/bin/sh
# The graphics screen as sixel pixels: the graph display test tool
# (graph_display_driver) in xterm (VT340 with sixel graphics) under Xvfb,
# driven with xdotool. Checks the picture in a screenshot pixel by pixel
# (xterm's 80 x 24 cells of 10 x 20 pixels above the free last row hold the
# 640 x 480 picture exactly), that F12 arrives as the print key (with no print
# server its box comes over the picture and goes again), that Esc saves
# plot001.bmp with its box, and that the text screen comes back with no
# picture left over.
# Usage: graph_in_xterm.sh XVFB XTERM XDOTOOL IMPORT PYTHON DRIVER
set -u
. "$(dirname "$0")/xterm_common.sh"

XTERM_COMMAND="cd '$WORK' && CUPS_SERVER='$WORK/no-cups' '$PROGRAM' '$WORK/keys'; echo \$? > '$WORK/status'"
start_x
start_xterm

# The text screen, once it is drawn (its last line, written last, shown) and
# stays as it is: two screenshots a second apart alike.
wait_until 'screen_text | grep -q "press g for the graph" && shot "$WORK/text" && sleep 1 && shot "$WORK/text2" &&
  cmp -s "$WORK/text" "$WORK/text2"' || fail "the text screen does not settle"

keys g
wait_until 'shot "$WORK/graph" && check_shot picture "$WORK/graph" >/dev/null' || {
  check_shot picture "$WORK/graph"
  fail "the picture is not on the screen as pixels"
}

# A box over the picture (the printer's, then the saved file's): blue with a
# yellow frame, hanging from the middle; a key takes it away.
box_and_back() {
  wait_until 'shot "$WORK/box" && check_shot box "$WORK/box" >/dev/null' ||
    fail "no box over the picture after $1: $(check_shot box "$WORK/box")"
  keys x
  wait_until 'shot "$WORK/graph2" && cmp -s "$WORK/graph" "$WORK/graph2"' || fail "the picture is not back after $1"
}
keys F12
box_and_back F12
keys Escape
box_and_back Esc
[ "$(wc -c <"$WORK/plot001.bmp")" -eq 153718 ] || fail "Esc saved no plot001.bmp of 153718 bytes"

keys Return
wait_until 'shot "$WORK/back" && cmp -s "$WORK/text" "$WORK/back"' ||
  fail "the text screen did not come back as it was (or a picture is left over)"

keys q
wait_until '[ -s "$WORK/status" ]' || fail "the tool did not end"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
printf '0/114\n27/0\n13/0\n' | cmp -s - "$WORK/keys" || fail "keys read: $(tr '\n' ' ' <"$WORK/keys")"
echo "PASS"
exit 0
