#!/usr/bin/env bash
# Builds and runs the handshake benchmark pinned to one processor:
#   bench/tls.sh [build folder] [rounds]
# Other work on the machine skews the figures: the load is printed first, and every round
# measures everything again.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
rounds=${2:-3}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVAN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target tls_bench >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exec taskset -c 0 "$build/bench/tls_bench" "$rounds"
