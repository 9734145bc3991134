# Shared by the xterm tests: a private X server (Xvfb on a free display,
# 1024 x 768), one xterm with sixel graphics (VT340, 256 colour registers, a
# 10 x 20 font, 80 x 25 cells at the top-left corner) running $XTERM_COMMAND,
# xdotool keys sent to it, the text xterm shows, and screenshots of the whole
# screen as raw RGB checked by shot_check.py.
# Sourced by a script called as: script XVFB XTERM XDOTOOL IMPORT PYTHON
# PROGRAM; makes the scratch directory SCRATCH with the working directory WORK and fails at once when one of the
# tools is missing.
#
# Nothing of the calling session reaches the X server or the xterm: the
# display is one Xvfb found free (-displayfd, so runs side by side and a
# developer's own X are left alone), HOME is a directory of its own (no
# ~/.Xdefaults, no ~/.Xauthority), no X resource files of the caller are
# read, and the locale is C.UTF-8.
XVFB=$1
XTERM=$2
XDOTOOL=$3
IMPORT=$4
PYTHON=$5
PROGRAM=$6
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/karvo-xterm.XXXXXX") || exit 1
WORK="$SCRATCH/work"
mkdir "$WORK" "$SCRATCH/home" || exit 1
HOME="$SCRATCH/home"
LANG=C.UTF-8
export HOME LANG
unset LC_ALL LC_CTYPE LANGUAGE LINES COLUMNS XENVIRONMENT XAPPLRESDIR XUSERFILESEARCHPATH XFILESEARCHPATH \
  XAUTHORITY DISPLAY
FONT='-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1'
SCREEN_W=1024
SCREEN_H=768
XVFB_PID=
XTERM_PID=

x_cleanup() {
  [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$SCRATCH"
}
trap x_cleanup EXIT
for tool in "$XVFB" "$XTERM" "$XDOTOOL" "$IMPORT" "$PYTHON"; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "FAIL: $tool not found (tools/deps.sh installs it)"
    exit 1
  }
done

fail() {
  echo "FAIL: $*"
  [ -s "$SCRATCH/xterm.log" ] && cat "$SCRATCH/xterm.log"
  [ -s "$SCRATCH/xvfb.log" ] && echo "--- Xvfb:" && cat "$SCRATCH/xvfb.log"
  [ -n "${WINDOW:-}" ] && echo "--- screen:" && screen_text
  exit 1
}

# Every wait polls for its condition for up to WAIT_SECONDS, however loaded
# the machine: the test fails only when the condition never comes.
WAIT_SECONDS=60
# Waits until the command $1 succeeds; false when it never did.
wait_until() {
  deadline=$(($(date +%s) + WAIT_SECONDS))
  until eval "$1"; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
  return 0
}

# Xvfb picks a free display itself and writes its number to fd 3 once it
# takes connections.
start_x() {
  "$XVFB" -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp 3>"$SCRATCH/display" \
    >"$SCRATCH/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until '[ -s "$SCRATCH/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null' &&
    [ -s "$SCRATCH/display" ] || fail "Xvfb did not start: $(cat "$SCRATCH/xvfb.log")"
  DISPLAY=:$(tr -d '\n' <"$SCRATCH/display")
  export DISPLAY
  # Ready once a client gets through, polled as every other wait (an xterm
  # started earlier would end at once on a server that takes no client).
  wait_until '"$XDOTOOL" getmouselocation >/dev/null 2>&1 || ! kill -0 "$XVFB_PID" 2>/dev/null' &&
    "$XDOTOOL" getmouselocation >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no client: $(cat "$SCRATCH/xvfb.log")"
}

# Starts the xterm (with further xterm options, if any) and waits for its
# window to be shown; WINDOW is its id. F9 is xterm's own key: it writes the text of the
# screen into a file of $SCRATCH/screen (see screen_text).
start_xterm() {
  "$XTERM" -ti vt340 -tn xterm-256color -fn "$FONT" -geometry 80x25+0+0 \
    -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*allowSendEvents: true' \
    -xrm "XTerm*printFileImmediate: $SCRATCH/screen/text" -xrm 'XTerm*printOptsImmediate: 1' \
    -xrm 'XTerm.VT100.translations: #override <Key>F9: print-immediate()' "$@" \
    -e sh -c "$XTERM_COMMAND" >"$SCRATCH/xterm.log" 2>&1 &
  XTERM_PID=$!
  WINDOW=
  wait_until 'WINDOW=$("$XDOTOOL" search --onlyvisible --class xterm 2>/dev/null | head -1) && [ -n "$WINDOW" ] ||
    ! kill -0 "$XTERM_PID" 2>/dev/null' && [ -n "$WINDOW" ] || fail "no xterm window"
  # The keys go to the window itself (--window); the focus only makes xterm
  # draw its cursor as in use. A wait with a deadline, as every other.
  timeout "$WAIT_SECONDS" "$XDOTOOL" windowfocus --sync "$WINDOW" 2>/dev/null
}

keys() { "$XDOTOOL" key --window "$WINDOW" "$@" 2>/dev/null; }

# The 25 lines of text that xterm shows now (the program never sees the F9).
# Each F9 writes a file of its own; an F9 that a busy xterm loses is sent
# again every 2 s until one file holds the whole screen (up to WAIT_SECONDS).
screen_text() {
  rm -rf "$SCRATCH/screen"
  mkdir -p "$SCRATCH/screen"
  text_deadline=$(($(date +%s) + WAIT_SECONDS))
  next_f9=0
  while :; do
    now=$(date +%s)
    if [ "$now" -ge "$next_f9" ]; then
      keys F9
      next_f9=$((now + 2))
    fi
    for dump in "$SCRATCH/screen/"*; do
      [ -f "$dump" ] && [ "$(wc -l <"$dump")" -ge 25 ] && cat "$dump" && return 0
    done
    [ "$now" -ge "$text_deadline" ] && return 1
    sleep 0.05
  done
}

# A screenshot as raw 8-bit RGB into file $1.
shot() { "$IMPORT" -window root -depth 8 "rgb:$1"; }

# The pixel checks of shot_check.py: check_shot WHAT SHOT, same_text SHOT1 SHOT2.
check_shot() { "$PYTHON" "$(dirname "$0")/shot_check.py" "$1" "$2" "$SCREEN_W" "$SCREEN_H"; }
same_text() { "$PYTHON" "$(dirname "$0")/shot_check.py" sametext "$1" "$2" "$SCREEN_W" "$SCREEN_H"; }
