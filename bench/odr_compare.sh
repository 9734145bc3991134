#!/bin/sh
# Fits the generated benchmark problems with karvo24 (the 8-byte build, the
# precision of scipy) and with scipy.odr, and prints both times, their ratio
# and the agreement of the parameters.
#
#   bench/odr_compare.sh [BUILD_DIR] [--quick]
#
# BUILD_DIR defaults to ./build; it must hold bench/bench_fit_8.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
shift 2>/dev/null || true
bench="$build/bench/bench_fit_8"
[ -x "$bench" ] || { echo "no $bench: build the target bench_fit_8 first" >&2; exit 1; }

# Debian's scipy, installed when missing.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
if ! "$py" -c 'import scipy.odr, numpy' 2>/dev/null; then
  echo "installing python3-scipy ..." >&2
  apt-get install -y python3-scipy >/dev/null
  py=/usr/bin/python3
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$bench" --out "$out" "$@"
echo
"$py" "$here/odr_compare.py" "$out"
