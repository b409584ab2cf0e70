#!/usr/bin/env bash
# Peak memory of the window build while the bot plays levels in the window on the offscreen driver
# (real GL through the software rasteriser, sound off): what a player's device must hold for one
# level. Per level: the peak resident set (RSS, as the kernel counts it at exit) and the peak of
# the process's own data, its anonymous memory (sampled every 0.2 s from smaps_rollup): RSS less
# the pages of mapped library code, of which the software rasteriser's shader compiler (libLLVM,
# some 57 MB) is most and which a phone's GPU driver does not have; then the largest of each.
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
for level in $(seq "$first" "$last"); do
  data="$(mktemp -d)"
  out="$(mktemp)"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' -o "$out" \
    "$bin" --autoplay --levels "$level" --seed 1 --data-dir "$data" > /dev/null 2>&1 &
  timer=$!
  anon=0
  while kill -0 "$timer" 2> /dev/null; do
    # The game runs as the timer's child (the launcher starts it in its own process).
    for pid in $(pgrep -P "$timer" 2> /dev/null || true); do
      kb="$(awk '/^Anonymous:/ {s += $2} END {print s + 0}' "/proc/$pid/smaps_rollup" 2> /dev/null || echo 0)"
      [ "$kb" -gt "$anon" ] && anon=$kb
    done
    sleep 0.2
  done
  wait "$timer" || true
  rss="$(tail -1 "$out")"
  rm -rf "$data" "$out"
  echo "level $level: peak RSS $((rss / 1024)) MB, peak anonymous $((anon / 1024)) MB"
  [ $((rss / 1024)) -gt "$worst" ] && worst=$((rss / 1024))
  [ $((anon / 1024)) -gt "$worstAnon" ] && worstAnon=$((anon / 1024))
done
echo "largest of a windowed level: peak RSS ${worst} MB, peak anonymous ${worstAnon} MB"
