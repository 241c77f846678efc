#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (Slurm and munge for the
# tests that run programs through a one-node cluster; libsuperlu-doc for the real matrix of
# the LU benchmark), only those that are missing.
set -euo pipefail
need=()
for p in cmake ninja-build g++ ccache libgtest-dev libgmock-dev libbenchmark-dev libopenblas-dev nlohmann-json3-dev libsuitesparse-dev libsuperlu-dev libsuperlu-doc clang libclang-rt-14-dev python3 slurm-wlm munge; do
  dpkg -s "$p" >/dev/null 2>&1 || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
