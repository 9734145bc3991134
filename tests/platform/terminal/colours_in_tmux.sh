#!/bin/sh
# The text colours of the program as tmux panes of several terminal types
# hold them (capture-pane -e): the stage bar, a message box of code 1 (the
# source menu of "Base") and the red text of an error box of code 2, for
# TERM = xterm, screen and linux (8 colours, 64 colour pairs: the bright
# colours as bold), xterm-256color (the 256-colour palette), vt100 (no
# colours: reverse and bold) and a terminal type of 16 colours made with tic
# (the bright colours as such). Then one of only 4 colour pairs: when every
# pair is on the screen, a cell of other colours is drawn as on a terminal
# without colours, never in wrong colours.
# Usage: colours_in_tmux.sh TMUX PYTHON PROGRAM
set -u
TMUX_BIN=$1
PYTHON=$2
PROGRAM=$3
command -v tic >/dev/null 2>&1 || { echo "FAIL: tic not found (ncurses-bin)"; exit 1; }
. "$(dirname "$0")/tmux_common.sh"

# check DEPTH TEXT@K=AA...: the pane's cells look as those attributes at DEPTH
# (within 60 s, however loaded the machine: the screen may still be drawn).
check() {
  depth=$1
  shift
  deadline=$(($(date +%s) + 60))
  until T capture-pane -e -p -t karvo >"$WORK/pane" &&
    "$PYTHON" "$(dirname "$0")/sgr_cells.py" "$WORK/pane" "$depth" "$@" >"$WORK/failures"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      cat "$WORK/failures"
      fail "colours at depth $depth under TERM=$TYPE"
    fi
    sleep 0.2
  done
}

# The stage bar: "Base" highlighted (red, its hot letter light red), the
# stages not open yet in dark grey, "Quit" black with its hot letter red, all
# on cyan.
BAR='Base@0=3C Base@1=34 Func@0=38 Plot@3=38 Quit@0=34 Quit@1=30'
# The source menu: frame blue, text and options black, all on light grey; the
# bar on the first option yellow on cyan.
MENU='╔═@0=71 ║@0=71 Enter~base~data@0=70 keyboard?@0=3E keyboard?@8=3E previous~data?@0=70'
# The error box: frame and text red on light grey; options black; the bar
# yellow on magenta.
ERROR='Error!!!@0=74 There~is~no~file@4=74 ║@0=74 Retry~?@0=5E Quit~?@0=70'

# run TYPE DEPTH COLOURS PAIRS: the three screens under TERM=TYPE, whose
# terminfo must have COLOURS colours and PAIRS pairs (what the program gets).
run() {
  TYPE=$1
  depth=$2
  rm -f "$WORK/status" "$WORK/terminfo_seen"
  start_pane "env -u COLORTERM ${TERMINFO:+TERMINFO='$TERMINFO'} TERM=$TYPE sh -c 'echo \$(tput colors) \$(tput pairs) > terminfo_seen; exec \"\$0\"' '$PROGRAM'" \
    "tmux did not start"
  wait_for_stage_bar
  [ "$(cat "$WORK/terminfo_seen")" = "$3 $4" ] ||
    fail "TERM=$TYPE gave the program $(cat "$WORK/terminfo_seen") colours and pairs, expected $3 $4"
  check "$depth" $BAR
  T send-keys -t karvo b
  wait_for "basedata.dat file?" 100 || fail "no source menu after b under TERM=$TYPE"
  check "$depth" $BAR $MENU
  T send-keys -t karvo Down Down Enter
  wait_for "directory name" 100 || fail "no question for the directory under TERM=$TYPE"
  T send-keys -t karvo L A S T Enter
  wait_for "There is no file" 100 || fail "no error box under TERM=$TYPE"
  check "$depth" $BAR $ERROR
  T kill-session -t karvo
}

run xterm 8 8 64
run screen 8 8 64
run linux 8 8 64
run xterm-256color 256 256 65536
run vt100 none -1 -1

# Terminal types of our own (compiled with tic into a directory of the test).
mkdir -p "$WORK/terminfo"
export TERMINFO="$WORK/terminfo"
printf '%s\n' 'karvo-16color|xterm with 16 colours,' '	colors#16, pairs#256, use=xterm-256color,' \
  'karvo-4pairs|xterm with 4 colour pairs,' '	pairs#4, use=xterm,' >"$WORK/types.src"
tic -x -o "$WORK/terminfo" "$WORK/types.src" || fail "tic did not compile the terminal types"

# 16 colours (as xterm-16color, not installed everywhere): the bright forms
# as such.
run karvo-16color 16 16 256

# Four colour pairs: the bar (black and red on cyan) and the screen below it
# (black on light grey) take the three. In the source menu the text and the
# options (black on light grey) keep their colours; the frame (blue on light
# grey) and the bar on the first option (yellow on cyan) find no pair and are
# drawn without colours, in curses' pair 0.
TYPE=karvo-4pairs
rm -f "$WORK/status" "$WORK/terminfo_seen"
start_pane "env -u COLORTERM TERMINFO='$TERMINFO' TERM=karvo-4pairs sh -c 'echo \$(tput colors) \$(tput pairs) > terminfo_seen; exec \"\$0\"' '$PROGRAM'"
wait_for_stage_bar
[ "$(cat "$WORK/terminfo_seen")" = "8 4" ] || fail "karvo-4pairs gave $(cat "$WORK/terminfo_seen") colours and pairs"
check 8 $BAR
T send-keys -t karvo b
wait_for "basedata.dat file?" 100 || fail "no source menu after b under karvo-4pairs"
check 8 $BAR Enter~base~data@0=70 previous~data@0=70
check pair0 ╔═@0=71 ║@0=71 keyboard?@0=3E keyboard?@8=3E
echo "PASS"
exit 0
