#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test through ctest, then a short fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh

jobs=$(nproc)
build=${KIVO_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-O1" >/dev/null
cmake --build "$build" -j "$jobs"

# Qt tests choose the offscreen platform (and their screen) themselves; they get a private
# runtime directory here.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 0700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
unset QT_QPA_PLATFORM
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
log="$tmp/ctest.log"
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 2>&1 | tee "$log" || status=$?
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
[ -n "$total" ] || { echo "ctest printed no summary"; exit 1; }
skipped=$(grep -cE '^\s+[0-9]+ - .*\(Skipped\)$' "$log" || true)
passed=$((total - failed - skipped))
[ "$status" -eq 0 ] || { echo "tests: $passed passed, $failed failed, $skipped skipped"; exit "$status"; }

# A short fuzzing run of the file loaders (three targets, 15 s each).
bash scripts/fuzz.sh
echo "tests: $passed passed, 0 failed, $skipped skipped"
