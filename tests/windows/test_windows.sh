#!/bin/sh
# The Windows program under Wine, against the native one run the same way: the whole-show trace,
# the snapshots and a short recording's frames are the same bytes; a bad option, an ESC and an
# output that can't be written end with the same message and code; the zip, unpacked into a
# folder whose name has a space and a non-ASCII letter, plays from there.
#
#   tests/windows/test_windows.sh BUILD_WINDOWS NATIVE_BUILD
#
# BUILD_WINDOWS holds tarvel/ and the zip (./build.sh windows); NATIVE_BUILD holds the native
# tarvel and msx2.s3m. Wine's prefix is kept in TARVEL_WINEPREFIX (default: beside the cross-built
# libraries), so that only the first run pays for making it.
set -u
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
wine=${TARVEL_WINE:-/usr/lib/wine/wine64}
export WINEPREFIX="${TARVEL_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvel-windows-deps/wine}"
# No dialogs for Wine's .NET and HTML engines, no messages of Wine's own, no display.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows"
failures=0

ok() { echo "windows: ok: $1"; }
failed() {
  echo "windows: FAILED: $1" >&2
  failures=$((failures + 1))
}

# Runs in $work/linux and $work/windows: out, err and code of each.
run_native() { (cd "$work/linux" && "$native/tarvel" "$@" >out 2>err; echo $? >code); }
run_windows() {
  (cd "$work/windows" && "$wine" "$win/tarvel/tarvel.exe" "$@" >out 2>err </dev/null
  echo $? >code)
}
same() {  # same NAME FILE...: each file is the same bytes on both sides
  name=$1
  shift
  for f in "$@"; do
    if ! cmp -s "$work/linux/$f" "$work/windows/$f"; then
      failed "$name: $f differs"
      diff "$work/linux/$f" "$work/windows/$f" 2>/dev/null | head -n 5 >&2
      return
    fi
  done
  ok "$name"
}
cp "$native/msx2.s3m" "$work/linux/"

"$wine" "$win/tarvel/tarvel.exe" --version >/dev/null 2>&1 # makes the prefix, if need be

run_native --headless --trace t.tsv
run_windows --headless --trace t.tsv
same "the whole show's trace" t.tsv out err code

run_native --headless --snapshot-at 1000,20000,120000 --snapshot-dir snaps
run_windows --headless --snapshot-at 1000,20000,120000 --snapshot-dir snaps
same "snapshots" code snaps/$(ls "$work/linux/snaps" | head -n 1)
for f in $(ls "$work/linux/snaps"); do same "snapshot $f" "snaps/$f"; done

run_native --bogus
run_windows --bogus
same "a bad option: the message and code 2" err code
[ "$(cat "$work/windows/code")" = 2 ] || failed "a bad option: code $(cat "$work/windows/code")"

run_native --headless --keys 3000:esc
run_windows --headless --keys 3000:esc
same "ESC through --keys: the text screen and code 1" out err code
[ "$(cat "$work/windows/code")" = 1 ] || failed "ESC: code $(cat "$work/windows/code")"

# Wine's Z: is the root of the build machine's files, and its /dev/full their full device.
run_windows --headless --trace Z:/dev/full
if [ "$(cat "$work/windows/code")" = 3 ] &&
  grep -q "^tarvel: trace Z:/dev/full failed: No space left on device" "$work/windows/err"; then
  ok "an output that can't be written: code 3"
else
  failed "an output that can't be written: code $(cat "$work/windows/code"), $(cat "$work/windows/err")"
fi

# A short recording: the video's frames as the native program's.
run_native --record clip.mp4 --keys 2000:esc
run_windows --record clip.mp4 --keys 2000:esc
if [ "$(cat "$work/windows/code")" = 1 ] && [ -s "$work/windows/clip.mp4" ] &&
  ffprobe -v error -show_entries format=format_name -of csv=p=0 "$work/windows/clip.mp4" |
  grep -q mp4; then
  for side in linux windows; do
    ffmpeg -v error -i "$work/$side/clip.mp4" -map 0:v -f framemd5 "$work/$side/frames.md5"
  done
  if grep -q "^0," "$work/windows/frames.md5"; then
    same "a recording's frames" frames.md5
  else
    failed "a recording: no frames decoded"
  fi
else
  failed "a recording: code $(cat "$work/windows/code"), $(cat "$work/windows/err")"
fi

# The zip where a user might unpack it, and the show from there.
place="$work/Tarvel Ünïcode"
mkdir -p "$place"
(cd "$place" && python3 -m zipfile -e "$(ls "$win"/tarvel-*-windows-x64.zip)" .)
(cd "$place/tarvel" && "$wine" ./tarvel.exe --headless --trace t.tsv >/dev/null 2>&1)
if cmp -s "$work/linux/t.tsv" "$place/tarvel/t.tsv"; then
  ok "the unpacked zip plays from a folder named with a space and a non-ASCII letter"
else
  failed "the unpacked zip in $place"
fi

# A short window run on an X server of its own: the viewer's settings are kept where Windows
# programs keep theirs, %APPDATA%\tarvel\settings.
settings="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/tarvel/settings"
rm -f "$settings"
if command -v Xvfb >/dev/null 2>&1; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  # Wine's server and desktop outlive the runs above, which had no display: they go first.
  "${TARVEL_WINESERVER:-$(dirname "$wine")/wineserver}" -k 2>/dev/null
  "${TARVEL_WINESERVER:-$(dirname "$wine")/wineserver}" -w 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s "$work/display" ] && break; sleep 0.5; done
  (cd "$work/windows" && DISPLAY=":$(cat "$work/display")" timeout 120 "$wine" \
    "$win/tarvel/tarvel.exe" --speed 100 --end 3000 >/dev/null 2>&1 </dev/null)
  kill "$xvfb" 2>/dev/null
  if grep -q "^volume=" "$settings" 2>/dev/null; then
    ok "the window keeps its settings in the roaming application data, under tarvel"
  else
    failed "the window's settings: nothing in $settings"
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "windows: $failures FAILED" >&2
  exit 1
fi
echo "windows: all passed"
