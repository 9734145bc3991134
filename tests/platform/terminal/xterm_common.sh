# Shared by the xterm tests: a private X server (Xvfb on a free display,
# 1024 x 768), one xterm with sixel graphics (VT340, 256 colour registers, a
# 10 x 20 font, 80 x 25 cells at the top-left corner) running $XTERM_COMMAND,
# xdotool keys sent to it, the text xterm shows, and screenshots of the whole
# screen as raw RGB checked by shot_check.py.
# Sourced by a script called as: script XVFB XTERM XDOTOOL IMPORT PYTHON
# PROGRAM; makes the scratch directory WORK and fails at once when one of the
# tools is missing.
XVFB=$1
XTERM=$2
XDOTOOL=$3
IMPORT=$4
PYTHON=$5
PROGRAM=$6
WORK=$(mktemp -d "${TMPDIR:-/tmp}/karvo-xterm.XXXXXX") || exit 1
FONT='-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1'
SCREEN_W=1024
SCREEN_H=768
XVFB_PID=
XTERM_PID=

x_cleanup() {
  [ -n "$XTERM_PID" ] && kill "$XTERM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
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
  [ -s "$WORK/xterm.log" ] && cat "$WORK/xterm.log"
  [ -n "${WINDOW:-}" ] && echo "--- screen:" && screen_text
  exit 1
}

start_x() {
  "$XVFB" -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  i=0
  until [ -s "$WORK/display" ]; do
    [ "$i" -ge 100 ] && fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    sleep 0.1
    i=$((i + 1))
  done
  DISPLAY=:$(tr -d '\n' <"$WORK/display")
  export DISPLAY
}

# Starts the xterm (with further xterm options, if any) and waits for its
# window; WINDOW is its id. F9 is xterm's own key: it writes the text of the
# screen into a file of $WORK/screen (see screen_text).
start_xterm() {
  "$XTERM" -ti vt340 -tn xterm-256color -fn "$FONT" -geometry 80x25+0+0 \
    -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*allowSendEvents: true' \
    -xrm "XTerm*printFileImmediate: $WORK/screen/text" -xrm 'XTerm*printOptsImmediate: 1' \
    -xrm 'XTerm.VT100.translations: #override <Key>F9: print-immediate()' "$@" \
    -e sh -c "$XTERM_COMMAND" >"$WORK/xterm.log" 2>&1 &
  XTERM_PID=$!
  i=0
  WINDOW=
  while [ -z "$WINDOW" ]; do
    [ "$i" -ge 100 ] && fail "no xterm window"
    sleep 0.1
    i=$((i + 1))
    WINDOW=$("$XDOTOOL" search --class xterm 2>/dev/null | head -1)
  done
  "$XDOTOOL" windowfocus --sync "$WINDOW" 2>/dev/null
}

keys() { "$XDOTOOL" key --window "$WINDOW" "$@" 2>/dev/null; }

# The 25 lines of text that xterm shows now (the program never sees the F9).
screen_text() {
  rm -rf "$WORK/screen"
  mkdir -p "$WORK/screen"
  keys F9
  tries=0
  until [ "$(cat "$WORK/screen/"* 2>/dev/null | wc -l)" -ge 25 ]; do
    tries=$((tries + 1))
    [ "$tries" -ge 200 ] && return 1
    sleep 0.05
  done
  cat "$WORK/screen/"*
}

# A screenshot as raw 8-bit RGB into file $1.
shot() { "$IMPORT" -window root -depth 8 "rgb:$1"; }

# The pixel checks of shot_check.py: check_shot WHAT SHOT, same_text SHOT1 SHOT2.
check_shot() { "$PYTHON" "$(dirname "$0")/shot_check.py" "$1" "$2" "$SCREEN_W" "$SCREEN_H"; }
same_text() { "$PYTHON" "$(dirname "$0")/shot_check.py" sametext "$1" "$2" "$SCREEN_W" "$SCREEN_H"; }
