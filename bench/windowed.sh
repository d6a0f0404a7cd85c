#!/bin/sh
# Windowed frame rate of a level, as a player sees it on the software
# renderer: llvmpipe with two rasteriser threads, the game on two cores.
#
#   bench/windowed.sh [QUALITY [SIZE [FRAMES [RUNS]]]]
#   bench/windowed.sh high 1280x720 300 3
#   bench/windowed.sh launch          # launch to first frame, fresh data folder
#
# Each run starts from a fresh data folder (no quality chosen, no lowered
# resolution stored) and prints the game's own "bench:" line (see
# src/flow/frame_bench.h): the frames counted from the hand-over, while the
# player drives. The last line is the median of the runs' fps.
# Without a display it runs under Xvfb. BUILD=dir picks another build folder;
# LEVEL="--mode 1 --level 0 --vehicle 0" another level.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
game=${BUILD:-$here/build}/skyramp
quality=${1:-high}
size=${2:-1280x720}
frames=${3:-300}
runs=${4:-3}
level=${LEVEL:---mode 1 --level 0 --vehicle 0 --env 0}
export LP_NUM_THREADS=2
cpus=${CPUS:-0,1}

run() {
  data=$(mktemp -d /tmp/skyramp-bench.XXXXXX)
  if [ -n "${DISPLAY:-}" ]; then
    taskset -c "$cpus" "$game" --data "$data" "$@" 2>/dev/null | grep '^bench:' || true
  else
    xvfb-run -a -s "-screen 0 2560x1440x24" taskset -c "$cpus" "$game" --data "$data" "$@" 2>/dev/null |
      grep '^bench:' || true
  fi
  rm -rf "$data"
}

if [ "$quality" = launch ]; then
  # Launch to the splash's first frame, as a new player starts the game.
  lines=$(for i in $(seq "$runs"); do run --size "$size" --bench-frames 1; done)
  echo "$lines"
  echo "$lines" | sed -n 's/.*first_frame_ms=\([0-9.]*\).*/\1/p' | sort -n |
    awk '{v[NR]=$1} END {if (NR) print "median first_frame_ms=" v[int((NR+1)/2)]}'
  exit 0
fi

# shellcheck disable=SC2086
lines=$(for i in $(seq "$runs"); do run $level --autopilot --quality "$quality" --size "$size" --bench-frames "$frames"; done)
echo "$lines"
# The size the scene is drawn at (LOW draws it smaller than the window).
scene=$(echo "$lines" | sed -n 's/.* scene=\([0-9x]*\).*/\1/p' | tail -1)
echo "$lines" | sed -n 's/.* fps=\([0-9.]*\).*/\1/p' | sort -n |
  awk -v scene="$scene" '{v[NR]=$1} END {if (NR) print "median fps=" v[int((NR+1)/2)] " scene=" scene}'
