#!/bin/sh
# The whole show recorded as a user records it: `tarvel --record show.mp4` (60 fps, 1280x960,
# H.264 with the music as AAC), its wall and processor time, peak resident memory and file size.
# Usage: bench/record_show.sh [BUILD_DIR] [RUNS]  (a Release build; default build, 3 runs).
# Needs GNU time (/usr/bin/time, Debian's package "time") and ffprobe (package "ffmpeg").
set -eu
build=${1:-build}
runs=${2:-3}
# Run from the build folder, where the default music is, so the recording has its sound.
cd "$build"
show=./tarvel
[ -x "$show" ] || { echo "no tarvel in $build: build first (./build.sh test or cmake --build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
command -v ffprobe >/dev/null || { echo "needs ffprobe (apt-get install ffmpeg)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: >"$work/times"
i=0
while [ "$i" -lt "$runs" ]; do
  /usr/bin/time -f "%e %U %S %M" -o "$work/one" "$show" --record "$work/show.mp4" >/dev/null
  cat "$work/one" >>"$work/times"
  i=$((i + 1))
done
size=$(wc -c <"$work/show.mp4")
sort -n "$work/times" | awk -v size="$size" '
  { t[NR] = $1; cpu[NR] = $2 + $3; if ($4 > rss) rss = $4 }
  END { m = int((NR + 1) / 2)
        printf "record show.mp4  median %.2f s (%.1f times real time)  worst %.2f s  ", t[m], 255.725 / t[m], t[NR]
        printf "cpu %.1f s  peak RSS %.1f MB  file %.1f MB  (%d runs)\n", cpu[m], rss / 1024, size / 1048576, NR }'
ffprobe -v error -count_packets -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_packets:format=duration \
  -of compact "$work/show.mp4"
echo "show time of a whole run: 255.725 s (15,344 frames at 60 fps); target: under 26 s"
