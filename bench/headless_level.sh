#!/usr/bin/env bash
# The whole-level headless figure, measured as a player's machine would see
# it: the process from start to exit, the automated driver playing level 0 of
# each mode on a fresh data folder, pinned to two cores. Prints, per mode, the
# median of RUNS runs: wall seconds, CPU seconds (user + system, all
# threads), simulated seconds, the ratio (x real time, simulated over wall)
# and the peak memory (max RSS), and the result line of the last run. On a
# loaded machine the CPU seconds are the steadier figure.
#
#   bench/headless_level.sh [BUILD_DIR] [RUNS]        (defaults: build, 5)
#   MODES="0 1 2" LEVEL=0 VEHICLE=0 SEED=1 CPUS=0,1 DATA_ROOT=/tmp  bench/headless_level.sh
#
# DATA_ROOT picks the disk the store writes to (a tmpfs takes the disk out
# of the figure). INSTR=1 adds one run per mode under callgrind and states
# its instruction count (all threads), the figure that does not move with
# the machine's load.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
modes=${MODES:-0 1 2}
level=${LEVEL:-0}
vehicle=${VEHICLE:-0}
cpus=${CPUS:-0,1}
seed=${SEED:-1}
root=${DATA_ROOT:-/tmp}
exe="$build/skyramp"
[ -x "$exe" ] || { echo "no $exe; build first" >&2; exit 2; }
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpus")
work=$(mktemp -d "$root/skyramp-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

instr=${INSTR:-0}
printf '%-5s %9s %9s %9s %9s %9s %8s  %s\n' mode wall_s cpu_s sim_s x_real peak_MB G_instr result
for m in $modes; do
  : >"$work/walls"; : >"$work/cpus"; : >"$work/rss"; : >"$work/ratio"
  sim=0 result=""
  for ((r = 0; r < runs; ++r)); do
    rm -rf "$work/data"
    out=$(/usr/bin/time -f "time: %e %M %U %S" "${pin[@]}" "$exe" --headless --driver full --mode "$m" --level "$level" \
            --vehicle "$vehicle" --seconds 200 --seed "$seed" --data "$work/data" 2>&1)
    result=$(grep '^result:' <<<"$out" | tail -1)
    t=$(grep '^time:' <<<"$out" | tail -1)
    wall=$(awk '{print $2}' <<<"$t")
    kb=$(awk '{print $3}' <<<"$t")
    sim=$(sed -n 's/.* seconds=\([0-9.]*\).*/\1/p' <<<"$result")
    echo "$wall" >>"$work/walls"
    awk '{print $4 + $5}' <<<"$t" >>"$work/cpus"
    echo "$kb" >>"$work/rss"
    awk -v s="$sim" -v w="$wall" 'BEGIN {print (w > 0) ? s / w : 0}' >>"$work/ratio"
  done
  ir=-
  if [ "$instr" = 1 ]; then
    rm -rf "$work/data"
    ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$exe" --headless --driver full --mode "$m" \
           --level "$level" --vehicle "$vehicle" --seconds 200 --seed "$seed" --data "$work/data" 2>&1 |
         sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{printf "%.3f", $1 / 1e9}')
  fi
  printf '%-5s %9s %9s %9s %9.0f %9.1f %8s  %s\n' "$m" "$(median <"$work/walls")" "$(median <"$work/cpus")" "$sim" "$(median <"$work/ratio")" \
    "$(median <"$work/rss" | awk '{print $1 / 1024}')" "$ir" "$result"
done
