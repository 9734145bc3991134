#!/usr/bin/env bash
# Builds the libFuzzer target of the function text compiler with clang
# (address and undefined-behaviour sanitizers, 6-byte Float) and runs it.
#   tools/fuzz.sh [seconds]     default 60
# Exits non-zero when the build fails or the fuzzer finds anything (crash,
# hang, sanitizer report, malformed compiled function). The build dir is
# build-fuzz in the source tree, or $KARVO_FUZZ_DIR.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${KARVO_FUZZ_DIR:-$root/build-fuzz}"
cxx="${CLANGXX:-clang++}"
mkdir -p "$out/corpus"

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fno-fast-math -Wall -Wextra
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -DKARVO_FLOAT_SIZE=6 -I"$root/src")
sources=(
  "$root/fuzz/function_text_fuzz.cpp"
  "$root/src/expr/function_text.cpp"
  "$root/src/expr/code_gen.cpp"
  "$root/src/expr/exec_form.cpp"
  "$root/src/platform/base/run_time_error.cpp"
  "$root/src/platform/base/exit_handler.cpp"
)
"$cxx" "${flags[@]}" "${sources[@]}" -o "$out/function_text_fuzz"

# Texts up to beyond the longest the program reads (5097 characters).
"$out/function_text_fuzz" \
  -max_total_time="$seconds" -max_len=6000 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/function_text.dict" -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$root/fuzz/seeds/function_text"
