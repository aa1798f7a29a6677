#!/usr/bin/env bash
# Fuzzing of the file loaders: builds the libFuzzer targets with clang in build/fuzz and runs
# each on a copy of its seed corpus (fuzz/corpus). Fails on any crash, leak, timeout, memory
# blow-up or sanitizer report; the inputs found are kept in build/fuzz/artifacts.
#
#   scripts/fuzz.sh          a short bounded run: KIVO_FUZZ_SECONDS per target (default 15)
#   scripts/fuzz.sh --long   each target until KIVO_FUZZ_RUNS executions in all (default
#                            10 million), on KIVO_FUZZ_JOBS parallel workers (default: every
#                            core), at most KIVO_FUZZ_LONG_SECONDS (default 3300) per target;
#                            then the inputs that add coverage are merged into fuzz/corpus
#
# The targets: load (load, save, load again, step), load_only (the loader alone) and
# read_image (the image chunk alone). Each input is capped at 64 KiB, each run at 10 s and the
# process at 2 GiB, so that a load whose cost is not bounded by its file is a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
long=0
case "${1:-}" in
  "") ;;
  --long) long=1 ;;
  *) echo "usage: $0 [--long]" >&2; exit 2 ;;
esac
build=${KIVO_FUZZ_BUILD:-build/fuzz}
seconds=${KIVO_FUZZ_SECONDS:-15}
jobs=${KIVO_FUZZ_JOBS:-$(nproc)}
runs=${KIVO_FUZZ_RUNS:-10000000}
cap=${KIVO_FUZZ_LONG_SECONDS:-3300}
flags="-g -O2 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fsanitize-coverage-ignorelist=$root/fuzz/coverage-ignore.txt"
targets="load_only load read_image"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKIVO_FUZZ=ON -DKIVO_WITH_QT=OFF -DKIVO_TESTS=OFF -DKIVO_BENCH=OFF -DKIVO_SANITIZE=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build" -j "$jobs" $(for t in $targets; do echo "--target kivo_fuzz_$t"; done)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
limits=(-max_len=65536 -timeout=10 -rss_limit_mb=2048)
# Inputs that make many molecules or large pictures are legal but slow: mutating the faster ones
# more often multiplies the executions of the round trip by about three.
fuzzing=("${limits[@]}" -entropic_scale_per_exec_time=1)

# The processor seconds used by the finished children of this shell so far (workers included),
# from `times` run by this shell itself (in a pipe or $(...) it would count a subshell's).
times_file() { times >"$work/times"; }
cpu_seconds() {
  tail -n 1 "$work/times" |
    awk '{ s = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } printf "%d\n", s }'
}

# The committed corpus a target starts from and merges into (load_only shares load's).
corpus_of() { if [ "$1" = load_only ]; then echo load; else echo "$1"; fi; }

status=0
for target in $targets; do
  dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "fuzz/corpus/$(corpus_of "$target")"/* "$dir/corpus/"
  fuzzer="$root/$build/fuzz/kivo_fuzz_$target"
  start=$(date +%s)
  times_file
  cpu_start=$(cpu_seconds)
  if [ $long = 0 ]; then
    echo "Fuzzing $target for ${seconds}s"
    (cd "$dir" && "$fuzzer" corpus -max_total_time="$seconds" "${fuzzing[@]}" \
      -artifact_prefix="$dir/artifacts/" -print_final_stats=1 >log 2>&1) || status=1
    logs=("$dir/log")
    workers=1
  else
    per_job=$(( (runs + jobs - 1) / jobs ))
    echo "Fuzzing $target: $jobs workers, $per_job executions each, at most ${cap}s"
    # Each worker writes fuzz-N.log in the target's folder.
    (cd "$dir" && "$fuzzer" corpus -jobs="$jobs" -workers="$jobs" -runs="$per_job" \
      -max_total_time="$cap" "${fuzzing[@]}" -artifact_prefix="$dir/artifacts/" \
      -print_final_stats=1 >log 2>&1) || status=1
    logs=("$dir"/fuzz-*.log)
    workers=$jobs
  fi
  elapsed=$(( $(date +%s) - start ))
  [ "$elapsed" -gt 0 ] || elapsed=1
  times_file
  cpu=$(( $(cpu_seconds) - cpu_start ))
  [ "$cpu" -gt 0 ] || cpu=1
  total=$(cat "${logs[@]}" | sed -nE 's/^stat::number_of_executed_(runs|units): *//p' |
    awk '{s += $1} END {print s + 0}')
  # Per worker is what each got of a shared machine; per processor second is the rate of a core.
  echo "  $total executions in ${elapsed}s: $(( total / elapsed / workers )) per second per worker," \
    "$(( total / cpu )) per processor second (${cpu}s)"
  if [ -n "$(ls -A "$dir/artifacts")" ] || grep -qE "^==[0-9]+==ERROR|runtime error:|ERROR: libFuzzer" \
      "${logs[@]}"; then
    status=1
  fi
  if [ $status != 0 ]; then
    echo "FAILED: fuzz target $target"
    tail -n 60 "${logs[@]}"
    mkdir -p "$root/$build/artifacts"
    cp -r "$dir/artifacts/." "$root/$build/artifacts/" 2>/dev/null || true
    break
  fi
  if [ $long = 1 ]; then
    # Only inputs that add coverage join the committed corpus.
    before=$(ls "fuzz/corpus/$(corpus_of "$target")" | wc -l)
    "$fuzzer" -merge=1 "${limits[@]}" "fuzz/corpus/$(corpus_of "$target")" "$dir/corpus" \
      >"$dir/merge.log" 2>&1 || { echo "FAILED: merging $target"; tail -n 20 "$dir/merge.log"; status=1; break; }
    after=$(ls "fuzz/corpus/$(corpus_of "$target")" | wc -l)
    echo "  corpus fuzz/corpus/$(corpus_of "$target"): $before -> $after inputs," \
      "$(du -sk "fuzz/corpus/$(corpus_of "$target")" | cut -f1) KiB"
  fi
done
exit $status
