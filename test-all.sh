#!/usr/bin/env bash
# Builds and runs every test of the three builds (4-, 6- and 8-byte Float),
# then the 6-byte tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Among them the real parts: the graph in tmux and in xterm under Xvfb
# (ctest -L terminal) and printing on a private CUPS server (test_stages_*).
# JOBS sets the number of build and test jobs (the machine's cores otherwise).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=${JOBS:-$(nproc)}

cmake -S . -B build -DKARVO_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 600

cmake -S . -B build-asan -DKARVO_TESTS=ON -DKARVO_SANITIZE=ON -DKARVO_FLOAT_SIZES=6 \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 900

# The function text checker and compiler under libFuzzer for a minute.
tools/fuzz.sh 60
