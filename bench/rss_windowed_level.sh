#!/usr/bin/env bash
# Peak memory of the window build while the bot plays levels in the window on the offscreen driver
# (real GL through the software rasteriser, sound off): what a player's device must hold for one
# level. Each level runs in a process of its own, from the boot scene (the splash) on. Per level:
# - peak RSS: the largest resident set, as the kernel counts it at exit (/usr/bin/time);
# - at the largest RSS sampled (every 0.2 s): the anonymous memory (heaps, stacks, mapped buffers;
#   it holds the game's data and the rasteriser's own, whose textures, bins and compiled shaders
#   live in memory on this machine), and the rasteriser's mapped libraries (libLLVM, its shader
#   compiler, and swrast_dri, some 64 MB), which a phone's GPU driver does not carry.
# Then the largest of each over the levels.
#   bench/rss_windowed_level.sh [BUILD_DIR] [FIRST] [LAST]     (defaults: build/bench 1 the last)
set -euo pipefail
build="${1:-build/bench}"
bin="$build/app/discrail"
[ -x "$bin" ] || { echo "no game at $bin: build the discrail target first" >&2; exit 1; }
first="${2:-1}"
# The build list names level scenes by their numbers (scenes/levels/N.json).
last="${3:-$(python3 -c 'import json, os; print(sum(os.path.splitext(os.path.basename(s))[0].isdigit() for s in json.load(open("content/build.json"))["scenes"]))')}"
worst=0
worstAnon=0
worstRaster=0
for level in $(seq "$first" "$last"); do
  data="$(mktemp -d)"
  out="$(mktemp)"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' -o "$out" \
    "$bin" --autoplay --levels "$level" --seed 1 --data-dir "$data" > /dev/null 2>&1 &
  timer=$!
  top=0
  anon=0
  raster=0
  while kill -0 "$timer" 2> /dev/null; do
    # The game runs as the timer's child (the launcher hands its process over to the game).
    for pid in $(pgrep -P "$timer" 2> /dev/null || true); do
      rss="$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup" 2> /dev/null || echo 0)"
      if [ "${rss:-0}" -gt "$top" ]; then
        top=$rss
        read -r anon raster < <(awk '
          /^[0-9a-f]+-[0-9a-f]+ / { lib = ($6 ~ /libLLVM|swrast_dri|libgallium/) }
          /^Rss:/ { if (lib) r += $2 }
          /^Anonymous:/ { a += $2 }
          END { print a + 0, r + 0 }' "/proc/$pid/smaps" 2> /dev/null || echo "$anon $raster")
      fi
    done
    sleep 0.2
  done
  wait "$timer" || true
  peak="$(tail -1 "$out")"
  rm -rf "$data" "$out"
  echo "level $level: peak RSS $((peak / 1024)) MB; at the largest sample ($((top / 1024)) MB):" \
    "anonymous $((anon / 1024)) MB, rasteriser libraries $((raster / 1024)) MB"
  [ $((peak / 1024)) -gt "$worst" ] && worst=$((peak / 1024))
  [ $((anon / 1024)) -gt "$worstAnon" ] && worstAnon=$((anon / 1024))
  [ $((raster / 1024)) -gt "$worstRaster" ] && worstRaster=$((raster / 1024))
done
echo "largest of a windowed level: peak RSS ${worst} MB, anonymous ${worstAnon} MB," \
  "rasteriser libraries ${worstRaster} MB"
