#!/usr/bin/env bash
# Boots the static ARM binary on a real ARM Linux kernel (qemu-system-arm, virt board,
# Cortex-A7, 256 MB) with a tiny initramfs around it, then checks what the guest printed.
#   boot.sh BINARY CPUS seeded|unseeded GUEST_DIR [SECONDS]
# GUEST_DIR holds vmlinuz and busybox (scripts/fetch-guest). The guest's console goes to
# kernel-CPUS-SEED.log in the current folder. An unseeded boot gives the kernel no random seed at
# all: no seed in the device tree, no random device, CPU and boot loader not trusted, so the
# pool starts empty and only the kernel's own seeding can fill it.
set -euo pipefail
binary=$1
cpus=$2
seed=$3
guest=$4
limit=${5:-300}
here=$(cd "$(dirname "$0")" && pwd)

for file in "$guest/vmlinuz" "$guest/busybox"; do
  [ -s "$file" ] || { echo "missing $file: run scripts/install-deps test" >&2; exit 1; }
done
[ -x "$binary" ] || { echo "missing $binary: build it first" >&2; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root" "$root.cpio"' EXIT
mkdir -p "$root"/{bin,proc,sys,dev,tmp}
cp "$guest/busybox" "$root/bin/busybox"
cp "$here/init" "$root/init"
cp "$binary" "$root/tavanmetre"
chmod 755 "$root/init" "$root/bin/busybox" "$root/tavanmetre"
(cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet) >"$root.cpio"

case "$seed" in
  seeded) machine=virt,dtb-randomness=on params= ;;
  unseeded)
    machine=virt,dtb-randomness=off
    params="random.trust_cpu=off random.trust_bootloader=off"
    ;;
  *) echo "usage: $0 BINARY CPUS seeded|unseeded GUEST_DIR [SECONDS]" >&2; exit 2 ;;
esac

log=$PWD/kernel-$cpus-$seed.log
echo "booting with $cpus CPU(s), $seed, for at most ${limit}s; console in $log"
start=$(date +%s)
status=0
# panic=-1 and -no-reboot: a guest that dies ends qemu instead of rebooting.
timeout --kill-after=10 "$limit" qemu-system-arm \
  -machine "$machine" -cpu cortex-a7 -smp "$cpus" -m 256 \
  -nodefaults -display none -serial stdio -no-reboot \
  -kernel "$guest/vmlinuz" -initrd "$root.cpio" \
  -append "console=ttyAMA0 loglevel=1 panic=-1 $params" </dev/null >"$log" 2>&1 || status=$?
echo "qemu ended after $(($(date +%s) - start))s with status $status"
tr -d '\r' <"$log"
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "FAIL: the guest did not power off within ${limit}s"
  exit 1
fi
"$here/check-report.sh" "$log" "$cpus" "$seed"
