#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it on the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
source scripts/build_env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOPA_TESTS=OFF >/dev/null
cmake --build build --target kopa
cd example
[ $# -gt 0 ] || set -- -cmf kopa.cmf -p1=euler
rc=0
../build/kopa "$@" || rc=$?
echo "kopa ended with exit code $rc"
