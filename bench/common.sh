# What the benchmark scripts share; each sources it first. Settings, all optional:
#   NATIVE_BUILD  this machine's build folder (default build/native, the native preset)
#   ARMHF_BUILD   the armhf build folder, used where it exists (default build/armhf)
#   ARMEL_BUILD   the armel build folder, used where it exists (default build/armel)
#   BENCH_CPU     the processor that every measured process is pinned to (default 0)
#   ROUNDS        how many rounds each side runs (default 3)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
native=${NATIVE_BUILD:-build/native}
armhf=${ARMHF_BUILD:-build/armhf}
armel=${ARMEL_BUILD:-build/armel}
cpu=${BENCH_CPU:-0}
rounds=${ROUNDS:-3}

# The peers come from Debian's packages, as everything else does.
scripts/install-deps bench >&2

# Ours and the peer both run like this: on one processor, at the same raised priority. On a
# machine that others use too, the fair scheduler would otherwise give a peer of several
# processes a share of the processor each against our one, and measure that instead.
pin=(nice -n -20 taskset -c "$cpu")

# build DIR TARGET...: configures DIR with its preset (native, armhf or armel) when it is not yet,
# then builds the targets; the build's output only when it fails.
build() {
  local dir=$1 preset=native log
  shift
  [ "$dir" = "$armhf" ] && preset=armhf
  [ "$dir" = "$armel" ] && preset=armel
  log=$(mktemp)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake --preset "$preset" -B "$dir" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  fi
  cmake --build "$dir" -j2 --target "$@" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  rm -f "$log"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), pinned to processor $cpu"
