#!/bin/sh
# karvo24 against scipy.odr (numeric and analytic derivatives, default and
# matched tolerances), a scipy.sparse and a dense numpy Gauss-Helmert fit,
# side by side in rounds, for the 6-byte and the 8-byte build, karvo24 on
# one thread and on all cores (see bench/odr_compare.py for what is printed;
# it ends with a markdown table and the status of the speed targets).
#
#   bench/odr_compare.sh [BUILD_DIR] [odr_compare.py options]
#
# BUILD_DIR (default build-bench) is configured and bench_fit_6, bench_fit_8
# built there when they are missing, the build's progress shown. Debian's
# python3-scipy is installed when scipy is missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build-bench}
[ $# -gt 0 ] && shift
if [ ! -x "$build/bench/bench_fit_6" ] || [ ! -x "$build/bench/bench_fit_8" ]; then
  echo "configuring $build ..." >&2
  cmake -S "$root" -B "$build" -DKARVO_TESTS=OFF -DKARVO_FLOAT_SIZES="6;8" >&2
  echo "building bench_fit_6 and bench_fit_8 in $build (about 1.5 minutes on 4 cores) ..." >&2
  cmake --build "$build" -j4 --target bench_fit_6 bench_fit_8 >&2
fi
py=/usr/bin/python3
[ -x "$py" ] || py=python3
if ! "$py" -c 'import scipy.odr, scipy.sparse.linalg, numpy' 2>/dev/null; then
  echo "installing python3-scipy ..." >&2
  apt-get install -y python3-scipy >&2
  py=/usr/bin/python3
fi
exec "$py" "$here/odr_compare.py" --build "$build" "$@"
