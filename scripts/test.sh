#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds under AddressSanitizer and
# UndefinedBehaviorSanitizer and in Release, runs every test through ctest in both builds (the
# end-to-end tests under Xvfb, with openbox and without a window manager), then a short fuzzing
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh

jobs=$(nproc)
# Two builds run the whole suite: AddressSanitizer + UndefinedBehaviorSanitizer, and Release, so
# that a fault only optimisation shows cannot land.
build=${KIVO_TEST_BUILD:-build/test}
release=${KIVO_RELEASE_BUILD:-build/release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIVO_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-O1" -DKIVO_TESTS=ON >/dev/null
cmake --build "$build" -j "$jobs"
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=ON >/dev/null
cmake --build "$release" -j "$jobs"

# Qt tests choose the offscreen platform (and their screen) themselves; they get a private
# runtime directory here. The end-to-end tests start their own X servers.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -m 0700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime"
unset QT_QPA_PLATFORM
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

passed=0
failed=0
skipped=0
status=0
# Runs one build's suite and adds its counts.
run_suite() {
  local dir=$1 log="$tmp/ctest-$(basename "$1").log" code=0
  echo "== ctest in $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 2>&1 | tee "$log" || code=$?
  local summary total failures skips
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  failures=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  [ -n "$total" ] || { echo "ctest printed no summary in $dir"; exit 1; }
  skips=$(grep -cE '^\s+[0-9]+ - .*\(Skipped\)$' "$log" || true)
  passed=$((passed + total - failures - skips))
  failed=$((failed + failures))
  skipped=$((skipped + skips))
  [ "$code" -eq 0 ] || status=$code
}
run_suite "$build"
run_suite "$release"
[ "$status" -eq 0 ] || { echo "tests: $passed passed, $failed failed, $skipped skipped"; exit "$status"; }

# A short fuzzing run of the file loaders (three targets, 15 s each).
bash scripts/fuzz.sh
echo "tests: $passed passed, 0 failed, $skipped skipped"
