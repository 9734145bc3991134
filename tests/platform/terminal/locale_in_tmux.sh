#!/bin/sh
# The program's numbers whatever the user's locale: York's straight line
# fitted in a detached tmux pane twice, in C.UTF-8 and in German (de_DE.UTF-8,
# whose decimal separator is the comma, made for the test with localedef in
# its scratch directory). The files and the fit are the same, so the output
# window after the run must be the same text in both.
# Usage: locale_in_tmux.sh TMUX PROGRAM
set -u
TMUX_BIN=$1
PROGRAM=$2
. "$(dirname "$0")/tmux_common.sh"
. "$(dirname "$0")/plot_problem.sh"

# Rows 2 to 25 of the text screen.
output_window() { T capture-pane -p -t karvo -S 1 -E 24; }

localedef -i de_DE -f UTF-8 "$SCRATCH/de_DE.UTF-8" >"$SCRATCH/localedef.log" 2>&1 ||
  fail "localedef cannot make de_DE.UTF-8 (tools/deps.sh installs locales): $(cat "$SCRATCH/localedef.log")"

# Fits the problem in the working directory $1 with the environment $2 and
# writes the output window after the run to $1.window.
fit_in() {
  WORK=$1
  mkdir -p "$WORK"
  write_problem
  start_pane "env $2 '$PROGRAM'"
  fit_problem
  await_that 'output_window >"$WORK.window" && sleep 1 && output_window | cmp -s - "$WORK.window"' \
    "the output window does not settle"
  quit_program
  T kill-session -t karvo 2>/dev/null
}
BASE=$WORK
fit_in "$BASE/c" "LANG=C.UTF-8"
grep -q -F "chi^2 =" "$BASE/c.window" || fail "no chi^2 in the output window"
# The C library keeps the list of locale folders it builds from LOCPATH (a
# leak of its own, which LeakSanitizer reports at the end of a sanitized
# program); the program never builds such lists.
printf 'leak:__argz_add_sep\n' >"$SCRATCH/lsan.supp"
fit_in "$BASE/de" "LOCPATH='$SCRATCH' LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 \
  LSAN_OPTIONS='${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$SCRATCH/lsan.supp'"
cmp -s "$BASE/c.window" "$BASE/de.window" || {
  diff "$BASE/c.window" "$BASE/de.window" | head -20
  fail "the output window in de_DE.UTF-8 differs from the one in C.UTF-8"
}
echo "PASS"
exit 0
