#!/usr/bin/env bash
# ML-KEM-768 beside OpenSSL's X25519 in the same run: natively, and the armhf build under
# qemu-arm-static when that build exists. Builds the benchmark first in each build folder.
#   bench/mlkem.sh            (NATIVE_BUILD and ARM_BUILD choose other build folders)
set -euo pipefail
cd "$(dirname "$0")/.."
native=${NATIVE_BUILD:-build/native}
arm=${ARM_BUILD:-build/armhf}

if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake --preset native -B "$native" >/dev/null
fi
build() {
  if ! cmake --build "$1" --target mlkem_bench -j2 >/tmp/mlkem_bench_build.log 2>&1; then
    cat /tmp/mlkem_bench_build.log >&2
    exit 1
  fi
}

build "$native"
echo "== native ($(uname -m))"
"$native/bench/mlkem_bench"

if [ -f "$arm/CMakeCache.txt" ]; then
  build "$arm"
  echo "== armhf under qemu-arm-static"
  qemu-arm-static "$arm/bench/mlkem_bench"
else
  echo "== armhf: no build in $arm (cmake --preset armhf), skipped"
fi
