#!/usr/bin/env bash
# Builds and runs the handshake benchmark pinned to one processor:
#   bench/tls.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVAN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target tls_bench >/dev/null
exec taskset -c 0 "$build/bench/tls_bench"
