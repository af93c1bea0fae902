#!/usr/bin/env bash
# The real-kernel checks must catch what they are for: a recorded two-CPU boot passes, and each
# fault made in a copy of it fails.
#   check-report-test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/fixtures/two-cpus-seeded.log
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

report='/^guest: report begins/,/^guest: report ends/'
# name | sed script applied to the recorded boot | CPUs | seed | the fault it must report
# (none: the boot passes)
cases=(
  "the recorded boot||2|seeded|"
  "a failed run|s/exit status 0/exit status 2/|2|seeded|exit status '2'"
  "a run that hangs in the sealing block|/^ŞİFRELEME/,\$ {/^ŞİFRELEME/!d}|2|seeded|the run did not end"
  "a line on standard error|/^guest: report begins/a guest: stderr: random source: still waiting|2|seeded|wrote to standard error"
  "a report cut short after the sealing heading|/^  AES-128-GCM/,/^Ölçtüğün/d|2|seeded|the report ends after 18 lines"
  "a field printed twice|$report s/^BogoMIPS .*/&\n&/|2|seeded|line 5 is 'BogoMIPS"
  "a field left out|$report {/^Hardware /d}|2|seeded|line 7 is 'çekirdek sayısı"
  "a field of another processor|$report s/^BogoMIPS .*/BogoMIPS           38.40/|2|seeded|line 4 is 'BogoMIPS           38.40'"
  "a kernel without Hardware|/^guest: cpuinfo begins/,/^guest: cpuinfo ends/ {/^Hardware/d}; $report {/^Hardware /d}|2|seeded|no 'Hardware'"
  "a sealing figure of zero|s/^  AES-256-GCM .*/  AES-256-GCM                 0 Mbit\/s   (   0.0 MB\/s)/|2|seeded|line 20 '  AES-256-GCM"
  "a copy figure of zero|s/^  aradan geçirme .*/  aradan geçirme              0 Mbit\/s   (   0.0 MB\/s)/|2|seeded|line 25 '  aradan geçirme"
  "no handshakes|s/^  TLS 1.3 + P-256 .*/  TLS 1.3 + P-256             0 el sıkışma\/s/|2|seeded|line 28 '  TLS 1.3 + P-256"
  "the copy block left out|$report {/^KOPYALAMA/,/^\$/d}|2|seeded|line 23 is 'BAĞLANTI KURMA"
  "a count that is not the CPUs'|s/^çekirdek sayısı    2/çekirdek sayısı    1/|2|seeded|line 8 is 'çekirdek sayısı    1'"
  "one CPU online of two|s/^guest: cpus online 2/guest: cpus online 1/|2|seeded|'1' CPUs online"
  "a seeded boot taken for an unseeded one||2|unseeded|pool was ready before the run"
  "a seeded boot whose pool was not ready|s/ready before the run: 1/ready before the run: 0/|2|seeded|pool was not ready"
  "a line after the closing note|/^Ölçtüğün/a extra|2|seeded|goes on with 'extra'"
)

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name script cpus seed fault <<<"$entry"
  sed -e "$script" "$fixture" >"$work/boot.log"
  if "$here/check-report.sh" "$work/boot.log" "$cpus" "$seed" >"$work/out" 2>&1; then
    passed=1
  else
    passed=0
  fi
  if [ -z "$fault" ] && [ "$passed" -eq 1 ]; then
    echo "ok: $name: passes"
  elif [ -n "$fault" ] && [ "$passed" -eq 0 ] && grep "^FAIL: " "$work/out" | grep -qF -- "$fault"; then
    echo "ok: $name: $(grep -F -- "$fault" "$work/out" | head -n 1)"
  else
    echo "WRONG: $name: expected ${fault:-a pass}"
    sed 's/^/    /' "$work/out"
    failed=$((failed + 1))
  fi
done
[ "$failed" -eq 0 ]
