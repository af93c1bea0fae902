#!/usr/bin/env bash
# Checks the console text of one guest boot (boot.sh): every block of the report in order and
# exit 0, nothing on standard error, the processor block as that kernel's /proc/cpuinfo gives
# it, a real figure on every result line, and the random seed as the boot was meant to have it.
#   check-report.sh LOG CPUS seeded|unseeded
set -euo pipefail
log=$1
cpus=$2
seed=$3

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

text=$(tr -d '\r' <"$log")
# The lines after the line FROM and before the first line starting with TO.
between() {
  awk -v from="$1" -v to="$2" 'on && index($0, to) == 1 { exit } on { print } $0 == from { on = 1 }' \
    <<<"$text"
}
# The rest of the first line that starts with PREFIX.
after() { awk -v p="$1" 'index($0, p) == 1 { print substr($0, length(p) + 1); exit }' <<<"$text"; }

mapfile -t report < <(between "guest: report begins" "guest: report ends" |
  awk 'index($0, "guest: stderr: ") != 1')
cpuinfo=$(between "guest: cpuinfo begins" "guest: cpuinfo ends")

status=$(after "guest: report ends, exit status ")
[ "$status" = 0 ] || fail "exit status '${status:-none: the run did not end}', not 0"
stderr=$(awk 'index($0, "guest: stderr: ") == 1' <<<"$text")
[ -z "$stderr" ] || fail "the run wrote to standard error: $stderr"
online=$(after "guest: cpus online ")
[ "$online" = "$cpus" ] || fail "the guest had '$online' CPUs online, not $cpus"

ready=$(after "guest: crng ready before the run: ")
case "$seed" in
  seeded) [ "$ready" = 1 ] || fail "a seeded boot whose pool was not ready before the run" ;;
  unseeded) [ "$ready" = 0 ] || fail "an unseeded boot whose pool was ready before the run" ;;
esac

# The shown fields of this kernel's /proc/cpuinfo, each distinct key and value once, in the
# order they first occur.
fields=$(awk -v keys='BogoMIPS|Features|Hardware|Processor|model name|CPU architecture' '
  BEGIN { n = split(keys, k, "|"); for (i = 1; i <= n; i++) shown[k[i]] = 1 }
  {
    c = index($0, ":"); if (!c) next
    key = substr($0, 1, c - 1); value = substr($0, c + 1)
    gsub(/^[ \t]+|[ \t]+$/, "", key); gsub(/^[ \t]+|[ \t]+$/, "", value)
    if ((key in shown) && !((key, value) in seen)) { seen[key, value] = 1; printf "%-18s %s\n", key, value }
  }' <<<"$cpuinfo")
# What the armmp kernel gives on this board; without them the block would say too little.
for key in "model name" "BogoMIPS" "Features" "CPU architecture" "Hardware"; do
  grep -q "^$key " <<<"$fields" || fail "the guest's /proc/cpuinfo has no '$key'"
done

# Expected lines: "=" and the text, or "~" and an extended regular expression.
rate=' +[1-9][0-9]* Mbit/s   \( *([1-9][0-9]*\.[0-9]|0\.[1-9]) MB/s\)'
expected=("=tavanmetre — what this device can actually push" "=")
while IFS= read -r line; do
  [ -z "$line" ] || expected+=("=$line")
done <<<"$fields"
expected+=(
  "=çekirdek sayısı    $cpus"
  "~^derleme            arm .+$"
  "="
  "~^not: 32-bit ARM derlemesinde .+ AES için elle yazılmış hızlı$"
  "=yolu yok — işlemcide AES komutu olsa bile kullanılmıyor, tablo"
  "=aramasıyla yazılımda yapılıyor. ChaCha20 ise toplama ve döndürme"
  "=olduğu için bu durumda genelde öne geçer. Aşağıdaki iki satır"
  "=bunu bu cihazda ölçer."
  "=ölçüm: tek çekirdek, 16 KB'lik kayıtlar, her test 3s"
  "="
  "=ŞİFRELEME (tek akışın tavanı)"
  "~^  AES-128-GCM         $rate$"
  "~^  AES-256-GCM         $rate$"
  "~^  ChaCha20-Poly1305   $rate$"
  "="
  "=KOPYALAMA (şifreleme olmadan, yerel döngü)"
  "~^  düz soket           $rate$"
  "~^  aradan geçirme      $rate$"
  "="
  "=BAĞLANTI KURMA (TLS el sıkışması, tarama hızını bu belirler)"
  "~^  TLS 1\.3 \+ P-256     +[1-9][0-9]* el sıkışma/s$"
  "="
  "=Bunları okurken: yukarıdaki en küçük sayı, bu cihazın tek bir"
  "=bağlantıda yapabileceğinin üst sınırıdır. Gerçek hız bunun"
  "=altında kalır — araya LTE bağlantısı, çekirdek ve sunucu girer."
  "=Ölçtüğün proxy hızı bu sayıların çok altındaysa sorun burada değil."
)

in_order=1
for i in "${!expected[@]}"; do
  want=${expected[$i]}
  if [ "$i" -ge "${#report[@]}" ]; then
    fail "the report ends after ${#report[@]} lines; line $((i + 1)) should be '${want:1}'"
    in_order=0
    break
  fi
  got=${report[$i]}
  # After the first wrong line the rest only repeats the fault.
  case "$want" in
    =*) [ "$got" = "${want:1}" ] || { fail "line $((i + 1)) is '$got', not '${want:1}'"; in_order=0; break; } ;;
    ~*) [[ $got =~ ${want:1} ]] || { fail "line $((i + 1)) '$got' does not match '${want:1}'"; in_order=0; break; } ;;
  esac
done
if [ "$in_order" -eq 1 ] && [ "${#report[@]}" -gt "${#expected[@]}" ]; then
  fail "the report has ${#report[@]} lines, not ${#expected[@]}: it goes on with '${report[${#expected[@]}]}'"
fi

if [ "$failures" -gt 0 ]; then
  echo "$log: $failures check(s) failed"
  exit 1
fi
echo "$log: the report is whole, on $cpus CPU(s), $seed"
