#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time from its committed seed corpus.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
source scripts/build_env.sh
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
  echo "fuzzing $name for ${secs}s"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$exe" -max_total_time="$secs" \
        -close_fd_mask=1 -artifact_prefix="$OLDPWD/build-fuzz/artifacts/${name}-" . \
        > "$OLDPWD/build-fuzz/fuzz_${name}.log" 2>&1); then
    echo "fuzz target $name found a failure: see build-fuzz/fuzz_${name}.log and build-fuzz/artifacts/"
    tail -40 "build-fuzz/fuzz_${name}.log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
