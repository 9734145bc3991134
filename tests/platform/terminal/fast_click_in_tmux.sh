#!/bin/sh
# Fast mouse clicks: the press and the release of a click reach the program in
# one write (as a touchpad tap or xdotool click sends them), sent with tmux
# send-keys as the terminal's report of the mouse. Under TERM=xterm (the SGR
# report) and TERM=screen (the X10 report): a click on "Base" of the stage
# bar opens its source menu, a click on its third option "basedata.dat file?"
# (not the one under the bar) asks for the directory; a click on "Quit" opens
# the quit question and a click on its "Yes" ends the program with status 0.
# Usage: fast_click_in_tmux.sh TMUX PROGRAM
set -u
TMUX_BIN=$1
PROGRAM=$2
. "$(dirname "$0")/tmux_common.sh"

# The column and row (from 1) of the first place where the pane shows $1.
where() {
  T capture-pane -p -t karvo | awk -v text="$1" '{ c = index($0, text); if (c > 0) { print c, NR; exit } }'
}
# A press and a release of the left button on column $1, row $2, in one write.
click() {
  if [ "$FORMAT" = sgr ]; then
    T send-keys -t karvo -l "$(printf '\033[<0;%d;%dM\033[<0;%d;%dm' "$1" "$2" "$1" "$2")"
  else
    # X10: ESC [ M, 32 + the button (3: a release), 32 + column, 32 + row.
    x=$(printf "\\$(printf '%03o' $((32 + $1)))")
    y=$(printf "\\$(printf '%03o' $((32 + $2)))")
    T send-keys -t karvo -l "$(printf '\033[M ')$x$y$(printf '\033[M#')$x$y"
  fi
}
click_on() {
  at=$(where "$1")
  [ -n "$at" ] || fail "no \"$1\" on the screen (TERM=$TYPE)"
  click $at
}

for TYPE in xterm screen; do
  FORMAT=sgr
  [ "$TYPE" = screen ] && FORMAT=x10
  rm -f "$WORK/status"
  start_pane "TERM=$TYPE '$PROGRAM'"
  wait_for_stage_bar
  click_on Base
  wait_for "basedata.dat file?" 100 || fail "a fast click on Base opened no menu (TERM=$TYPE)"
  click_on "basedata.dat file?"
  wait_for "directory name" 100 || fail "a fast click on the third option did not choose it (TERM=$TYPE)"
  T kill-session -t karvo

  rm -f "$WORK/status"
  start_pane "TERM=$TYPE '$PROGRAM'"
  wait_for_stage_bar
  click_on Quit
  wait_for "realy want to quit" 100 || fail "a fast click on Quit asked nothing (TERM=$TYPE)"
  click_on Yes
  wait_for_status 100 || fail "a fast click on Yes did not end the program (TERM=$TYPE)"
  [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status") (TERM=$TYPE)"
  T kill-session -t karvo 2>/dev/null
done
echo "PASS"
exit 0
