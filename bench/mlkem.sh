#!/usr/bin/env bash
# ML-KEM-768 beside OpenSSL's X25519 in the same run: natively, and the armhf build under
# qemu-arm-static when that build exists.
#   bench/mlkem.sh    (settings: bench/common.sh)
source "$(dirname "$0")/common.sh"

build "$native" mlkem_bench
echo "== native ($(uname -m))"
"${pin[@]}" "$native/bench/mlkem_bench"

if [ -f "$armhf/CMakeCache.txt" ]; then
  build "$armhf" mlkem_bench
  echo "== armhf under qemu-arm-static"
  "${pin[@]}" qemu-arm-static "$armhf/bench/mlkem_bench"
else
  echo "== armhf: no build in $armhf (cmake --preset armhf), skipped"
fi
