#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer with LeakSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time and memory from its
# committed seed corpus. A target fails when it finds a fault, when an input takes more
# than the memory limit, or when no input got past its set-up to the reader under test.
# Every sanitizer report halts the target (the build does not recover from one either).
# The targets of text inputs take inputs of the corpus's whole length from the start.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
source scripts/build_env.sh
rss_mb=${KOPA_FUZZ_RSS_MB:-1024}
# Options of the caller's come first, so that these win.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1:detect_leaks=1"
# Targets whose inputs are text (Command files, statements, text data files): libFuzzer
# would lengthen their inputs only slowly.
text_targets=" command_file extra_statements text_data "
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOPA_FUZZ=ON -DKOPA_TESTS=OFF -DKOPA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_targets
status=0
for exe in build-fuzz/fuzz/fuzz_*; do
  [ -x "$exe" ] || continue
  name=${exe##*/fuzz_}
  work=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/"
  mkdir -p build-fuzz/artifacts
  log="build-fuzz/fuzz_${name}.log"
  # The whole length libFuzzer allows for the corpus (4096 bytes, or its longest input),
  # from the first input on.
  lengths=()
  if [[ "$text_targets" == *" $name "* ]]; then
    longest=$(find "$work" -type f -printf '%s\n' | sort -n | tail -1)
    lengths=(-max_len="$(( ${longest:-0} > 4096 ? longest : 4096 ))" -len_control=0)
  fi
  echo "fuzzing $name for ${secs}s"
  if ! (cd "$work" && "$OLDPWD/$exe" -max_total_time="$secs" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb" \
        "${lengths[@]}" -close_fd_mask=1 -artifact_prefix="$OLDPWD/build-fuzz/artifacts/${name}-" . \
        > "$OLDPWD/$log" 2>&1); then
    echo "fuzz target $name found a failure: see $log and build-fuzz/artifacts/"
    tail -40 "$log"
    status=1
  fi
  reached=$(sed -n 's/^inputs reaching the reader: \([0-9]*\)$/\1/p' "$log" | tail -1)
  if [ -z "$reached" ] || [ "$reached" -eq 0 ]; then
    echo "fuzz target $name: no input got past its set-up to the reader (count: ${reached:-none}); see $log"
    status=1
  else
    echo "fuzz target $name: $reached inputs reached the reader"
  fi
  # A target that counts its kinds of input (the extra statements) must have each accepted.
  if grep -q ', accepted: 0$' "$log"; then
    echo "fuzz target $name: a kind of input was never accepted:"
    grep ', accepted: 0$' "$log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
