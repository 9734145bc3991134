#!/bin/sh
# What the real terminal costs a fit: the same fit on the terminal back end
# (in a detached tmux pane of 80 x 25) and headless, alternated, the melody
# at the end of the run not counted; prints the medians and their ratio.
#
#   bench/terminal_cost.sh [BUILD_DIR] [PROBLEM] [ROUNDS] [THREADS]
#
# BUILD_DIR (default build-bench) is configured and bench_terminal_8 built
# there when it is missing; PROBLEM defaults to line_m4000, ROUNDS to 7 (each
# round one terminal and one headless process of 5 fits), THREADS to the
# machine's cores.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build-bench}
problem=${2:-line_m4000}
rounds=${3:-7}
threads=${4:-0}
exe="$build/bench/bench_terminal_8"
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "configuring $build ..." >&2
  cmake -S "$root" -B "$build" -DKARVO_TESTS=OFF -DKARVO_FLOAT_SIZES="6;8" >&2
fi
# Built every time (quickly, when nothing changed), its progress shown.
echo "building bench_terminal_8 in $build ..." >&2
cmake --build "$build" -j4 --target bench_terminal_8 >&2
command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

work=$(mktemp -d)
socket="karvo-bench-$$"
T() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'T kill-server >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
: "${TERM:=xterm-256color}"
export TERM

echo "nproc $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), problem $problem, $rounds rounds, threads $threads (0: the cores)"
r=1
while [ "$r" -le "$rounds" ]; do
  rm -f "$work/done"
  T new-session -d -s bench -x 80 -y 25 \
    "cd '$work' && '$exe' --problem $problem --threads $threads --report '$work/terminal.$r'; touch '$work/done'"
  i=0
  until [ -e "$work/done" ]; do
    sleep 0.1
    i=$((i + 1))
    [ "$i" -lt 3000 ] || { echo "the terminal run did not end" >&2; exit 1; }
  done
  T kill-server >/dev/null 2>&1 || true
  (cd "$work" && "$exe" --problem "$problem" --threads "$threads" --headless --report "$work/headless.$r")
  r=$((r + 1))
done
echo "load afterwards $(cut -d' ' -f1-3 /proc/loadavg)"
# The median of each process's fits, then the median over the rounds.
for backend in terminal headless; do
  cat "$work/$backend".* | awk '{ for (i = 1; i <= NF; ++i) if ($i == "median") print $(i + 1) }' |
    sort -g | awk -v b="$backend" '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
      printf "%s median %.6f s (of %d rounds, min %.6f)\n", b, m, NR, v[1]; print m > "/dev/stderr" }' 2>>"$work/medians"
done
awk 'NR == 1 { t = $1 } NR == 2 { h = $1 } END { printf "terminal / headless = %.3f\n", t / h }' "$work/medians"
