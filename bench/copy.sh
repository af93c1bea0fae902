#!/usr/bin/env bash
# Loopback copying beside its peers, everything pinned to one processor, same run:
#   "düz soket"      against iperf3 over loopback (64 KiB writes, 3 s)
#   "aradan geçirme" against iperf3 through a HAProxy splice relay (mode tcp, nbthread 1)
# Usage: bench/copy.sh [build folder] [processor] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
cpu=${2:-0}
rounds=${3:-3}

missing=()
command -v iperf3 >/dev/null || missing+=(iperf3)
command -v haproxy >/dev/null || missing+=(haproxy)
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVAN_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target copy_bench >/dev/null

# Every process of both sides runs pinned and at the same raised priority. On a machine that
# others use too, the fair scheduler would otherwise give iperf3's two processes (three with
# HAProxy) a share of the processor each against our one, and measure that instead.
pin=(timeout 60 nice -n -20 taskset -c "$cpu")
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
    "${pin[@]}" iperf3 -s -1 -B 127.0.0.1 -p "$2" >/dev/null 2>&1 &
    local server=$!
    waitForListener "$2"
    "${pin[@]}" iperf3 -c 127.0.0.1 -p "$1" -l 64K -t 3 -J >"$work/iperf.json" || true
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
timeout 3600 nice -n -20 taskset -c "$cpu" haproxy -db -f "$work/haproxy.cfg" >/dev/null 2>&1 &
pids+=($!)
waitForListener "$front"

ours="$build/bench/copy_bench"
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
declare -a iperfDirect oursDirect iperfRelayed oursRelayed
echo "one processor ($cpu), Mbit/s          iperf3  düz soket    HAProxy  aradan geçirme"
for round in $(seq "$rounds"); do
  p=$(freePort)
  a=$(iperf "$p" "$p")
  b=$("${pin[@]}" "$ours" direct)
  c=$(iperf "$front" "$back")
  d=$("${pin[@]}" "$ours" relay)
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
