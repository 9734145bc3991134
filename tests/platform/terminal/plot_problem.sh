# Shared by the plot tests of the whole program: York's straight line through
# Pearson's data (York 1966) in the directory $WORK/data, the waits on the
# text the terminal shows, and the key strokes from the stage bar to a
# finished fit, each sent once the screen shows the text it answers.
# Sourced with WORK set and these functions defined by the terminal's test:
#   screen_text   prints the text the terminal shows now, line by line
#   press KEY...  sends the keys (xdotool / tmux key names differ; see below)
#   fail TEXT     reports the failure and ends the test

# Waits (up to 60 s, however loaded the machine) until the screen shows $1.
await() {
  deadline=$(($(date +%s) + 60))
  until screen_text | grep -q -F -- "$1"; do
    [ "$(date +%s)" -ge "$deadline" ] && fail "waited in vain for \"$1\""
    sleep 0.1
  done
}
# Waits up to 60 s until the command $1 succeeds; holds_within answers
# whether it did, await_that fails with $2 when it did not.
holds_within() {
  deadline=$(($(date +%s) + 60))
  until eval "$1"; do
    [ "$(date +%s)" -ge "$deadline" ] && return 1
    sleep 0.2
  done
  return 0
}
await_that() { holds_within "$1" || fail "$2"; }

write_problem() {
  mkdir -p "$WORK/data"
  printf '2 10 1 2\n' >"$WORK/data/basedata.dat"
  printf ' a1+a2*x1-x2\r\n' >"$WORK/data/function.1"
  printf '0.0 5.9\n0.9 5.4\n1.8 4.4\n2.6 4.6\n3.3 3.5\n4.4 3.7\n5.2 2.8\n6.1 2.8\n6.5 2.4\n7.4 1.5\n' \
    >"$WORK/data/points.dat"
  printf '%s\n' "0.03162277660168379 1" "0.03162277660168379 0.7453559924999299" \
    "0.04472135954999579 0.5" "0.03535533905932738 0.3535533905932738" \
    "0.07071067811865475 0.2236067977499790" "0.1118033988749895 0.2236067977499790" \
    "0.1290994448735806 0.1195228609334394" "0.2236067977499790 0.1195228609334394" \
    "0.7453559924999299 0.1" "1 0.04472135954999579" >"$WORK/data/errors.dat"
  printf '5\n-0.5\n' >"$WORK/data/params.dat"
}

# $DOWN and $ENTER are the key names of the driver (xdotool or tmux).
choose() {  # choose TEXT K: option K of the box that shows TEXT
  await "$1"
  j=1
  while [ "$j" -lt "$2" ]; do
    press "$DOWN"
    j=$((j + 1))
  done
  press "$ENTER"
}

# From the stage bar: every input stage from the files in "data", then "Run"
# with the Float precision rule, back at the bar once the run has ended.
# Quits through the stage bar; fails unless the program ends with status 0.
quit_program() {
  press q
  choose "realy want to quit" 1
  await_that '[ -s "$WORK/status" ]' "the program did not end"
  [ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
}

fit_problem() {
  await "Base  Func"
  press b
  choose "basedata.dat file?" 3
  await "Enter user directory name"
  press d a t a "$ENTER"
  await "Base  Func"
  press f
  choose "Enter the function from:" 3
  press p
  choose "points.dat file" 3
  press e
  choose "measuring uncertainties only" 1
  choose "errors.dat file" 3
  press i
  choose "params.dat file" 3
  press r
  choose "Iterate until" 2
  # The run shows its progress line until it has ended (after its closing
  # tune); chi^2 stays.
  await_that 'shown=$(screen_text) && printf "%s" "$shown" | grep -q -F "chi^2 =" &&
    ! printf "%s" "$shown" | grep -q -F "Approximation run"' "the run did not end"
}
