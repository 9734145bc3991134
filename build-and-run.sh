#!/usr/bin/env bash
# Builds the three programs and starts karvo24 (the 6-byte build).
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DKARVO_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target karvo24
exec ./build/karvo24
