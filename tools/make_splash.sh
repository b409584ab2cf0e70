#!/usr/bin/env bash
# Makes the boot splash clip from nothing but ffmpeg's own generators: a slowly turning gradient,
# a spinning disc drawn per pixel, and the title set in DejaVu Sans. Portrait 540x960, 2.5 s at
# 30 fps, H.264 with the index at the front so the player can start before reading the whole file.
#
#   tools/make_splash.sh [OUTPUT]      (default: content/video/splash.mp4 in the repository)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/content/video/splash.mp4}"

command -v ffmpeg >/dev/null || { echo "make_splash: ffmpeg not found (tools/setup.sh installs it)" >&2; exit 1; }
font="$(fc-match -f '%{file}' 'DejaVu Sans:style=Bold' 2>/dev/null || true)"
if [ -z "$font" ] || [ ! -f "$font" ]; then font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf; fi
[ -f "$font" ] || { echo "make_splash: DejaVu Sans Bold not found (fonts-dejavu-core)" >&2; exit 1; }
# The font path goes inside a filter graph, where ':' and '\' and quotes have meaning.
case "$font" in *[:\\\'\"]*) echo "make_splash: unusable font path: $font" >&2; exit 1 ;; esac

seconds=2.5
fps=30

# The disc: a ring with one bright cut-out arc that turns, on a transparent square.
ring_r='hypot(X-130,Y-130)'
ring_a="clip((118-$ring_r)*2,0,1)*clip(($ring_r-64)*2,0,1)"
arc="lt(mod(atan2(Y-130,X-130)+T*9+20*PI,2*PI),PI/2.5)"
disc="geq=r='if($arc,90,235)':g='if($arc,240,235)':b='if($arc,255,245)':a='255*$ring_a'"

graph="[0:v]format=yuv420p[bg];"
graph+="[1:v]format=rgba,$disc[disc];"
graph+="[bg][disc]overlay=x=(W-w)/2:y=270:format=auto[withdisc];"
graph+="[withdisc]drawtext=fontfile=$font:text='Disc Rail':fontsize=88:fontcolor=white"
graph+=":x=(w-text_w)/2:y=590:alpha='clip((t-0.35)/0.4,0,1)'"
graph+=":shadowcolor=0x00000080:shadowx=0:shadowy=6,"
graph+="fade=t=in:st=0:d=0.3,fade=t=out:st=2.05:d=0.45,format=yuv420p[out]"

mkdir -p "$(dirname "$out")"
ffmpeg -nostdin -y -hide_banner -loglevel error \
  -f lavfi -i "gradients=s=540x960:r=$fps:d=$seconds:c0=0x14225a:c1=0x5a2a7a:c2=0x0e6f8c:n=3:speed=0.015:seed=7" \
  -f lavfi -i "color=c=black@0.0:s=260x260:r=$fps:d=$seconds" \
  -filter_complex "$graph" -map '[out]' \
  -c:v libx264 -preset veryslow -crf 30 -pix_fmt yuv420p -profile:v main -g 30 \
  -movflags +faststart -an -map_metadata -1 -fflags +bitexact -t "$seconds" "file:$out"

echo "make_splash: wrote $out ($(stat -c %s "$out") bytes)"
