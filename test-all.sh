#!/usr/bin/env bash
# Builds and runs every test of the three builds (4-, 6- and 8-byte Float),
# among them the real parts: the graph in tmux and in xterm under Xvfb
# (ctest -L terminal) and printing on a private CUPS server (test_stages_*);
# then the unit and scenario tests once more with the last bits of libm's
# transcendental results changed (tests/support/last_bit_flip.cpp), so that a
# test that holds only on this machine's CPU fails here too; then the 6-byte
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# function-text fuzzer for a minute.
#
# Every phase runs even when one before it failed; the summary at the end has
# one line per phase, and the script fails when any phase did.
# JOBS sets the number of build and test jobs (the machine's cores otherwise).
set -uo pipefail
cd "$(dirname "$0")"
jobs=${JOBS:-$(nproc)}

summary=()
failed=0
passed=0
# phase NAME COMMAND...: runs the command, notes how it ended and how long it took.
phase() {
  local name=$1
  shift
  echo
  echo "=== $name"
  local start=$SECONDS
  if "$@"; then
    summary+=("passed  $name ($((SECONDS - start)) s)")
    passed=$((passed + 1))
  else
    summary+=("FAILED  $name ($((SECONDS - start)) s)")
    failed=$((failed + 1))
  fi
}

build_all() {
  cmake -S . -B build -DKARVO_TESTS=ON >/dev/null && cmake --build build -j"$jobs"
}
test_all() {
  ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600
}
test_last_bits() {
  local lib=build/tests/liblast_bit_flip.so
  [ -f "$lib" ] || { echo "$lib is not built"; return 1; }
  LD_PRELOAD="$PWD/$lib" ctest --test-dir build -L float -j"$jobs" --output-on-failure --timeout 600
}
build_sanitized() {
  cmake -S . -B build-asan -DKARVO_TESTS=ON -DKARVO_SANITIZE=ON -DKARVO_FLOAT_SIZES=6 \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null && cmake --build build-asan -j"$jobs"
}
test_sanitized() {
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 900
}

phase "packages the build and the tests need" tools/deps.sh
phase "build: the three programs and their tests" build_all
phase "tests of the three builds" test_all
phase "unit and scenario tests with libm's last bits changed" test_last_bits
phase "build: 6-byte, AddressSanitizer and UndefinedBehaviorSanitizer" build_sanitized
phase "tests under the sanitizers" test_sanitized
phase "function-text fuzzer, 60 s" tools/fuzz.sh 60

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
echo "phases: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
