#!/usr/bin/env bash
# Installs what is missing, builds every model program (kopa; sage and its variants
# sagenwt, sage_cp and sage_txt, each with its auxiliary files; the homogeneity test's
# programs; the data writers) into build/, then runs kopa's example in example/ and sage's
# Gragg simulation in models/sage. Words given to the script replace kopa's command line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install_deps.sh
source scripts/build_env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOPA_TESTS=OFF >/dev/null
cmake --build build

cd "$root/example"
[ $# -gt 0 ] || set -- -cmf kopa.cmf -p1=euler
kopa_rc=0
../build/kopa "$@" || kopa_rc=$?

cd "$root/models/sage"
sage_rc=0
../../build/sage -cmf gragg.cmf || sage_rc=$?

echo
echo "kopa ended with exit code $kopa_rc; its files are in $root/example:"
echo "  summary.har checks.har regio.har regsupp.har (outputs), kopa.dis (Display file), kopa.log (LOG file)"
echo "sage ended with exit code $sage_rc; its files are in $root/models/sage:"
echo "  gragg.sl4 (Solution file), gragg.upd (updated data), gragg.slc, gragg_summary.har, gragg.dis (Display file),"
echo "  gragg.log (LOG file)"
[ "$kopa_rc" -ne 0 ] && exit "$kopa_rc"
exit "$sage_rc"
