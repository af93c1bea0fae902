#!/usr/bin/env bash
# The handshake benchmark: the primitives' costs, our engine's rate and libssl's classical rate,
# every round measuring everything again.
#   bench/tls.sh    (settings: bench/common.sh)
source "$(dirname "$0")/common.sh"
build "$native" tls_bench
exec "${pin[@]}" "$native/bench/tls_bench" "$rounds"
