#!/usr/bin/env bash
# A short fuzzing run of the file loaders: builds the libFuzzer targets with clang in
# build/fuzz and runs each for a bounded time on a copy of its seed corpus (fuzz/corpus).
# Fails on any crash, leak, timeout or sanitizer report. KIVO_FUZZ_SECONDS sets the time per
# target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${KIVO_FUZZ_BUILD:-build/fuzz}
seconds=${KIVO_FUZZ_SECONDS:-20}
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKIVO_FUZZ=ON -DKIVO_WITH_QT=OFF -DKIVO_TESTS=OFF -DKIVO_BENCH=OFF -DKIVO_SANITIZE=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$(nproc)" --target kivo_fuzz_load kivo_fuzz_read_image

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in load read_image; do
  mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
  cp fuzz/corpus/$target/* "$work/$target/corpus/"
  echo "Fuzzing $target for ${seconds}s"
  # Inputs are capped at 64 KiB and each run at 10 s; the bounded display driver of the
  # targets keeps every picture at or below 256 Ki pixels, so memory stays far below the limit.
  if ! "$root/$build/fuzz/kivo_fuzz_$target" "$work/$target/corpus" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$target/artifacts/" -print_final_stats=1 \
      >"$work/$target/log" 2>&1; then
    echo "FAILED: fuzz target $target"
    tail -n 60 "$work/$target/log"
    mkdir -p "$root/$build/artifacts"
    cp -r "$work/$target/artifacts/." "$root/$build/artifacts/" 2>/dev/null || true
    status=1
  else
    grep -E "^stat::number_of_executed_runs|^Done" "$work/$target/log" || true
  fi
done
exit $status
