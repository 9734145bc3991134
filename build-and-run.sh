#!/usr/bin/env bash
# Builds the three programs (4-, 6- and 8-byte Float) and starts karvo24 (the
# 6-byte build). JOBS sets the number of build jobs (the machine's cores
# otherwise).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -DKARVO_TESTS=OFF -DKARVO_FLOAT_SIZES="6;4;8" >/dev/null
cmake --build build -j"$jobs" --target karvo24 karvo24-single karvo24-double
exec ./build/karvo24
