#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
# No area includes a header of a higher one, and the link lists follow the includes.
python3 scripts/check_layering.py
# Every header opens with a comment, and one that declares errmes routines states their
# failure contract there.
python3 scripts/check_failure_contracts.py
# Upward calls go only through the services records that docs/hooks.md lists.
python3 scripts/check_services.py
# Every failing routine stops through core/stops.h: no stop wrapper of its own.
python3 scripts/check_stops.py
# The steps of a run read the run context's records only through its bridge (docs/DESIGN.md).
python3 scripts/check_records.py
jobs=$(nproc)
source scripts/build_env.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOPA_SANITIZE=ON -DKOPA_TESTS=ON -DKOPA_BENCH=ON >/dev/null
cmake --build build-test -j "$jobs"
# Bounded fuzzing of the readers of outside input (header-array files, Command files).
bash scripts/fuzz.sh "${KOPA_FUZZ_SECONDS:-35}"
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 300
# Every benchmark once on small sizes: a benchmark that breaks fails here (seconds).
KOPA_BENCH_SMOKE=1 ./bench/kopa_bench --benchmark_min_time=0.01 --benchmark_color=false >/dev/null
