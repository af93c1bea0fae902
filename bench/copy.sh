#!/usr/bin/env bash
# Loopback copying beside its peers, everything pinned to one processor, same run:
#   "düz soket"      against iperf3 over loopback (64 KiB writes, 3 s)
#   "aradan geçirme" against iperf3 through a HAProxy splice relay (mode tcp, nbthread 1)
#   bench/copy.sh    (settings: bench/common.sh)
source "$(dirname "$0")/common.sh"
build "$native" copy_bench
startPeers

ours="$native/bench/copy_bench"
declare -a iperfDirect oursDirect iperfRelayed oursRelayed
echo "one processor ($cpu), Mbit/s          iperf3  düz soket    HAProxy  aradan geçirme"
for round in $(seq "$rounds"); do
  a=$(iperf direct)
  b=$("${bounded[@]}" "$ours" direct)
  c=$(iperf relayed)
  d=$("${bounded[@]}" "$ours" relay)
  iperfDirect+=("$a"); oursDirect+=("$b"); iperfRelayed+=("$c"); oursRelayed+=("$d")
  printf 'round %-28s %7s %10s %10s %15s\n' "$round" "$a" "$b" "$c" "$d"
done
a=$(median "${iperfDirect[@]}"); b=$(median "${oursDirect[@]}")
c=$(median "${iperfRelayed[@]}"); d=$(median "${oursRelayed[@]}")
printf 'median %-27s %7s %10s %10s %15s\n' "" "$a" "$b" "$c" "$d"
awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" 'BEGIN {
  printf "düz soket / iperf3:               %.2fx\n", b / a
  printf "aradan geçirme / HAProxy relay:   %.2fx\n", d / c
}'
