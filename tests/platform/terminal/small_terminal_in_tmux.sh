#!/bin/sh
# Starts the program in a detached tmux pane of 100 x 30 and checks two things
# of the real terminal:
# - no mouse pointer cell is drawn before the terminal has reported a mouse
#   position (row 13 looks like row 14 at start), and one is drawn after a
#   reported motion;
# - keys typed while the pane is too small for the screen (the "Please
#   enlarge" notice) are dropped: "q" (the quit question) and "k" (the hot
#   key of its first option, "Yes") typed then do not end the program.
# Usage: small_terminal_in_tmux.sh TMUX PYTHON PROGRAM
set -u
TMUX_BIN=$1
PYTHON=$2
PROGRAM=$3
. "$(dirname "$0")/tmux_common.sh"

# The bytes typed into the pane that the program has not read yet.
unread() {
  "$PYTHON" -c 'import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
print(struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0])' "$TTY"
}

start_pane "'$PROGRAM'"
TTY=$(T display -p -t karvo '#{pane_tty}')
wait_for_stage_bar

# Screen rows 13 and 14 with their attributes, as the terminal shows them.
row_e() { T capture-pane -e -p -t karvo -S $(($1 - 1)) -E $(($1 - 1)) 2>/dev/null; }
sleep 0.3
[ "$(row_e 13)" = "$(row_e 14)" ] || fail "row 13 differs from row 14 before any mouse report (a pointer cell?)"

# A reported motion to column 30, row 14 (xterm report: 32 + 35 for a motion
# without a button, then 32 + column, 32 + row): the pointer cell appears there.
T send-keys -t karvo -l "$(printf '\033[MC>.')"
wait_until '[ "$(row_e 13)" != "$(row_e 14)" ]' || fail "no pointer cell after a mouse report"

# The pane is enlarged again only once the program has read both keys (none
# left unread in the pane's terminal): it reads and drops them in the same
# pass, while it still knows the pane as too small.
T resize-window -t karvo -x 60 -y 20
wait_for "Please enlarge" || fail "no notice in a 60 x 20 pane"
T send-keys -t karvo q
sleep 0.5
T send-keys -t karvo k
wait_until '[ "$(unread)" = 0 ]' || fail "the program does not read the keys typed under the notice"
sleep 0.5
T resize-window -t karvo -x 100 -y 30
sleep 0.5
[ -s "$WORK/status" ] && fail "keys typed under the notice ended the program"
wait_for_stage_bar
T capture-pane -p -t karvo | grep -q "realy want to quit" && fail "a key typed under the notice opened the quit box"
echo "PASS"
exit 0
