#!/usr/bin/env bash
# Sealing throughput of our AEADs beside OpenSSL's scalar code, on 16 KiB records; MB = 2^20 bytes.
#   natively (x86-64): `openssl speed -evp` with OPENSSL_ia32cap=0 (table AES, 4-bit GHASH,
#     integer ChaCha20 and Poly1305), and OpenSSL's EVP through our own sealing loop;
#   if build/armhf exists: both armhf programs under qemu-arm-static with OPENSSL_armcap=0;
#   if build/armel exists too: our armel code (ARMv5TE, under qemu-arm's ARMv5 model arm926)
#     beside our armhf code. These are emulator figures: they compare code, not devices.
# Ours and the peer take turns, cipher by cipher, for ROUNDS rounds, and each keeps its best
# run, so that a load from elsewhere on the machine weighs on both alike. Prints ours / peer.
#   bench/aead.sh [whole seconds per run, default 3]    (settings: bench/common.sh)
source "$(dirname "$0")/common.sh"
seconds=${1:-3}
ciphers=(AES-128-GCM AES-256-GCM ChaCha20-Poly1305)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# speed CIPHER: `openssl speed` on 16 KiB records, its 1000s of bytes per second in MB/s
speed() {
  OPENSSL_ia32cap=0 "${pin[@]}" openssl speed -evp "$(echo "$1" | tr 'A-Z' 'a-z')" -bytes 16384 \
    -seconds "$seconds" 2>/dev/null |
    tail -1 | awk '{ v = $NF; sub(/k$/, "", v); printf "%.1f\n", v * 1000 / 1048576 }'
}

# keep FILE VALUE: the larger of FILE's number and VALUE goes back into FILE
keep() {
  local old=0
  [ -f "$1" ] && old=$(cat "$1")
  awk -v a="$old" -v b="$2" 'BEGIN { print (b > a ? b : a) }' >"$1"
}

# program COMMAND...: runs one benchmark program and prints its figure
program() { "${pin[@]}" "$@" | awk '{ print $2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
line() { printf '%-18s %12s %12s %8s\n' "$@"; }

# table TITLE OURS-PREFIX PEER-PREFIX PEER-NAME [OURS-NAME]
table() {
  echo "$1"
  line cipher "${5:-ours} MB/s" "$4 MB/s" ratio
  for c in "${ciphers[@]}"; do
    local ours peer
    ours=$(cat "$tmp/$2.$c")
    peer=$(cat "$tmp/$3.$c")
    line "$c" "$ours" "$peer" "$(ratio "$ours" "$peer")"
  done
}

if [ "$(uname -m)" = x86_64 ]; then
  build "$native" aead_bench openssl_aead_bench
  for ((r = 1; r <= rounds; r++)); do
    for c in "${ciphers[@]}"; do
      keep "$tmp/ours.$c" "$(program "$native/bench/aead_bench" "$seconds" "$c")"
      keep "$tmp/speed.$c" "$(speed "$c")"
      keep "$tmp/evp.$c" \
        "$(OPENSSL_ia32cap=0 program "$native/bench/openssl_aead_bench" "$seconds" "$c")"
    done
  done
  table "x86-64, best of $rounds runs of $seconds s, beside openssl speed (OPENSSL_ia32cap=0)" \
    ours speed speed
  table "OpenSSL's EVP through our sealing loop (OPENSSL_ia32cap=0)" ours evp EVP
fi

if [ -f "$armhf/CMakeCache.txt" ]; then
  build "$armhf" aead_bench openssl_aead_bench
  for ((r = 1; r <= rounds; r++)); do
    for c in "${ciphers[@]}"; do
      keep "$tmp/arm-ours.$c" "$(program qemu-arm-static "$armhf/bench/aead_bench" "$seconds" "$c")"
      keep "$tmp/arm-evp.$c" "$(OPENSSL_armcap=0 program qemu-arm-static \
        "$armhf/bench/openssl_aead_bench" "$seconds" "$c")"
    done
  done
  echo
  table "armhf under qemu-arm-static, best of $rounds runs of $seconds s, OpenSSL's EVP through our sealing loop (OPENSSL_armcap=0)" \
    arm-ours arm-evp EVP
else
  echo
  echo "armhf: no build in $armhf (cmake --preset armhf), skipped"
fi

if [ -f "$armhf/CMakeCache.txt" ] && [ -f "$armel/CMakeCache.txt" ]; then
  build "$armel" aead_bench
  for ((r = 1; r <= rounds; r++)); do
    for c in "${ciphers[@]}"; do
      keep "$tmp/armel.$c" \
        "$(program qemu-arm-static -cpu arm926 "$armel/bench/aead_bench" "$seconds" "$c")"
      keep "$tmp/armhf.$c" "$(program qemu-arm-static "$armhf/bench/aead_bench" "$seconds" "$c")"
    done
  done
  echo
  table "armel (ARMv5TE, qemu-arm -cpu arm926) beside armhf (ARMv7), both ours under qemu-arm, best of $rounds runs of $seconds s: emulator figures, not a device's" \
    armel armhf armhf armel
elif [ -f "$armhf/CMakeCache.txt" ]; then
  echo
  echo "armel: no build in $armel (cmake --preset armel), skipped"
fi
