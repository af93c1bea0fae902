#!/usr/bin/env bash
# Sealing throughput of our AEADs beside OpenSSL's scalar code, on 16 KiB records; MB = 2^20 bytes.
#   natively (x86-64): `openssl speed -evp` with OPENSSL_ia32cap=0 (table AES, 4-bit GHASH,
#     integer ChaCha20 and Poly1305), and OpenSSL's EVP through our own sealing loop;
#   if build/armhf exists: both armhf programs under qemu-arm-static with OPENSSL_armcap=0.
# Prints ours / OpenSSL for each cipher.
#   bench/aead.sh [seconds per cipher, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
ciphers=(AES-128-GCM AES-256-GCM ChaCha20-Poly1305)
native=${NATIVE_BUILD:-build/native}
armhf=${ARMHF_BUILD:-build/armhf}

build() {  # build DIR: the two benchmark programs in an already configured build folder
  cmake --build "$1" -j2 --target aead_bench openssl_aead_bench >"$tmp/build.log" 2>&1 ||
    { cat "$tmp/build.log" >&2; exit 1; }
}

# rate FILE CIPHER: the MB/s that a benchmark program printed for one cipher
rate() { awk -v c="$2" '$1 == c { print $2 }' "$1"; }

# speed CIPHER: `openssl speed` on 16 KiB records, its 1000s of bytes per second in MB/s
speed() {
  local name
  name=$(echo "$1" | tr 'A-Z' 'a-z')
  OPENSSL_ia32cap=0 openssl speed -evp "$name" -bytes 16384 -seconds "$seconds" 2>/dev/null |
    tail -1 | awk '{ v = $NF; sub(/k$/, "", v); printf "%.1f", v * 1000 / 1048576 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

line() { printf '%-18s %12s %12s %8s\n' "$@"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "$(uname -m)" = x86_64 ]; then
  [ -f "$native/CMakeCache.txt" ] || cmake --preset native >/dev/null
  build "$native"
  echo "x86-64, one run of ${seconds} s per cipher and program"
  "$native/bench/aead_bench" "$seconds" >"$tmp/ours"
  OPENSSL_ia32cap=0 "$native/bench/openssl_aead_bench" "$seconds" >"$tmp/evp"
  line cipher "ours MB/s" "speed MB/s" ratio
  for c in "${ciphers[@]}"; do
    ours=$(rate "$tmp/ours" "$c")
    peer=$(speed "$c")
    line "$c" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  done
  echo "OpenSSL EVP through our sealing loop (OPENSSL_ia32cap=0):"
  line cipher "ours MB/s" "EVP MB/s" ratio
  for c in "${ciphers[@]}"; do
    ours=$(rate "$tmp/ours" "$c")
    peer=$(rate "$tmp/evp" "$c")
    line "$c" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  done
fi

if [ -d "$armhf" ]; then
  build "$armhf"
  echo
  echo "armhf under qemu-arm-static, OpenSSL's EVP through our sealing loop (OPENSSL_armcap=0)"
  qemu-arm-static "$armhf/bench/aead_bench" "$seconds" >"$tmp/arm-ours"
  OPENSSL_armcap=0 qemu-arm-static "$armhf/bench/openssl_aead_bench" "$seconds" >"$tmp/arm-evp"
  line cipher "ours MB/s" "EVP MB/s" ratio
  for c in "${ciphers[@]}"; do
    ours=$(rate "$tmp/arm-ours" "$c")
    peer=$(rate "$tmp/arm-evp" "$c")
    line "$c" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  done
else
  echo
  echo "no $armhf: cmake --preset armhf && cmake --build --preset armhf, then run again"
fi
