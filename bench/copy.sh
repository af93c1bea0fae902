#!/usr/bin/env bash
# Loopback copying beside its peers, everything pinned to one processor, same run:
#   "düz soket"      against iperf3 over loopback (64 KiB writes, 3 s)
#   "aradan geçirme" against iperf3 through a HAProxy splice relay (mode tcp, nbthread 1)
#   bench/copy.sh    (settings: bench/common.sh)
source "$(dirname "$0")/common.sh"
build "$native" copy_bench

# A peer that hangs must not hold the benchmark for ever.
bounded=(timeout 60 "${pin[@]}")
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

freePort() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits until something listens on port $1, without connecting (a connection would count as
# the one-off iperf3 server's test).
waitForListener() {
  for _ in $(seq 200); do
    [[ -n $(ss -Hltn "sport = :$1") ]] && return 0
    sleep 0.05
  done
  echo "nothing listens on port $1" >&2
  return 1
}
# iperf3 client towards $1 and its server on $2 (the same port unless relayed); prints Mbit/s sent.
iperf() {
  for _ in 1 2 3; do
    "${bounded[@]}" iperf3 -s -1 -B 127.0.0.1 -p "$2" >/dev/null 2>&1 &
    local server=$!
    waitForListener "$2"
    "${bounded[@]}" iperf3 -c 127.0.0.1 -p "$1" -l 64K -t 3 -J >"$work/iperf.json" || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    if python3 -c 'import json, sys; print(round(json.load(open(sys.argv[1]))["end"]["sum_sent"]["bits_per_second"] / 1e6))' "$work/iperf.json" 2>/dev/null; then
      return 0
    fi
  done
  echo "iperf3 failed three times" >&2
  return 1
}

front=$(freePort)
back=$(freePort)
cat >"$work/haproxy.cfg" <<CFG
global
  nbthread 1
defaults
  mode tcp
  option splice-request
  option splice-response
  timeout connect 5s
  timeout client 30s
  timeout server 30s
frontend relay
  bind 127.0.0.1:$front
  default_backend sink
backend sink
  server iperf3 127.0.0.1:$back
CFG
timeout 3600 "${pin[@]}" haproxy -db -f "$work/haproxy.cfg" >/dev/null 2>&1 &
pids+=($!)
waitForListener "$front"

ours="$native/bench/copy_bench"
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
declare -a iperfDirect oursDirect iperfRelayed oursRelayed
echo "one processor ($cpu), Mbit/s          iperf3  düz soket    HAProxy  aradan geçirme"
for round in $(seq "$rounds"); do
  p=$(freePort)
  a=$(iperf "$p" "$p")
  b=$("${bounded[@]}" "$ours" direct)
  c=$(iperf "$front" "$back")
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
