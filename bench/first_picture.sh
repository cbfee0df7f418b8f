#!/bin/sh
# Time from the start of the program to the window's first picture, on a virtual X server (Xvfb)
# with a window manager (openbox, when installed), as a desktop would start it: no audio driver
# named (this machine has no sound device, so SDL tries its drivers and the show plays
# silently), from the build folder with the default tune. The first picture is the return of
# the first present (SDL_UpdateWindowSurfaceRects or SDL_RenderPresent), caught by a small
# preloaded library built here, which ends the process there; the start is taken just before
# the program is executed. Several programs are run in turn, RUNS times each, so that they share
# the machine's moods.
#
# Usage: bench/first_picture.sh [RUNS] [PROGRAM...]   (default 9 runs of build/tarvel)
# FIRST_PICTURE_PHASES=1 also prints when SDL's video, the music decoder, the audio device and
# the window each start and how long each takes, for every run.
# Needs Xvfb (package "xvfb"), a C compiler, and openbox for the window manager (else none).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-9}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- "$here/build/tarvel"
# Each program by its absolute path: the runs are made from the build folder.
for program in "$@"; do
  shift
  case "$program" in
    /*) set -- "$@" "$program" ;;
    *) set -- "$@" "$(pwd)/$program" ;;
  esac
done
command -v Xvfb >/dev/null 2>&1 || { echo "needs Xvfb (apt-get install xvfb)" >&2; exit 2; }
work=$(mktemp -d)
server=
wm=
trap '[ -z "$wm" ] || kill "$wm" 2>/dev/null; [ -z "$server" ] || kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

cat >"$work/first_picture.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double ms_since_start(void) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const char* t0 = getenv("FIRST_PICTURE_T0");
  const long long now = (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
  return t0 != NULL ? (double)(now - atoll(t0)) / 1e6 : 0.0;
}
static int phases(void) { return getenv("FIRST_PICTURE_PHASES") != NULL; }
static void *next(const char *name) { return dlsym(RTLD_NEXT, name); }
static void first_picture(void) {
  fprintf(stderr, "first-picture %.1f\n", ms_since_start());
  fflush(stderr);
  _exit(0);
}
#define PHASE(start, name) \
  if (phases()) fprintf(stderr, "phase %7.1f ms %-36s %6.1f ms\n", start, name, ms_since_start() - start)

int SDL_UpdateWindowSurfaceRects(void *w, const void *rects, int n) {
  int (*real)(void *, const void *, int) = next("SDL_UpdateWindowSurfaceRects");
  const int r = real(w, rects, n);
  first_picture();
  return r;
}
void SDL_RenderPresent(void *r) {
  void (*real)(void *) = next("SDL_RenderPresent");
  real(r);
  first_picture();
}
int SDL_InitSubSystem(unsigned flags) {
  int (*real)(unsigned) = next("SDL_InitSubSystem");
  const double t = ms_since_start();
  const int r = real(flags);
  PHASE(t, flags & 0x20 ? "SDL_InitSubSystem(video)" : "SDL_InitSubSystem(audio)");
  return r;
}
void SDL_QuitSubSystem(unsigned flags) {
  void (*real)(unsigned) = next("SDL_QuitSubSystem");
  const double t = ms_since_start();
  real(flags);
  PHASE(t, flags & 0x20 ? "SDL_QuitSubSystem(video)" : "SDL_QuitSubSystem(audio)");
}
unsigned SDL_OpenAudioDevice(const char *d, int c, const void *want, void *have, int change) {
  unsigned (*real)(const char *, int, const void *, void *, int) = next("SDL_OpenAudioDevice");
  const double t = ms_since_start();
  const unsigned r = real(d, c, want, have, change);
  PHASE(t, "SDL_OpenAudioDevice");
  return r;
}
void *SDL_CreateWindow(const char *title, int x, int y, int w, int h, unsigned flags) {
  void *(*real)(const char *, int, int, int, int, unsigned) = next("SDL_CreateWindow");
  const double t = ms_since_start();
  void *r = real(title, x, y, w, h, flags);
  PHASE(t, "SDL_CreateWindow");
  return r;
}
void SDL_ShowWindow(void *w) {
  void (*real)(void *) = next("SDL_ShowWindow");
  const double t = ms_since_start();
  real(w);
  PHASE(t, "SDL_ShowWindow");
}
void *openmpt_module_create_from_memory2(const void *data, size_t size, void *log, void *log_user,
                                         void *error, void *error_user, int *code,
                                         const char **message, const void *ctls) {
  void *(*real)(const void *, size_t, void *, void *, void *, void *, int *, const char **,
                const void *) = next("openmpt_module_create_from_memory2");
  const double t = ms_since_start();
  void *r = real(data, size, log, log_user, error, error_user, code, message, ctls);
  PHASE(t, "openmpt_module_create_from_memory2");
  return r;
}
__attribute__((constructor)) static void loaded(void) {
  if (phases()) fprintf(stderr, "phase %7.1f ms %-36s\n", ms_since_start(), "libraries loaded");
}
EOF
cc -O2 -shared -fPIC -o "$work/first_picture.so" "$work/first_picture.c" -ldl

display=:$((100 + $$ % 800))
Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
tries=0
until DISPLAY=$display xdpyinfo >/dev/null 2>&1 || [ -S "/tmp/.X11-unix/X${display#:}" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
if command -v openbox >/dev/null 2>&1; then
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
else
  echo "no openbox: without a window manager" >&2
fi

# From the build folder, where the default tune is.
cd "$here/build"
i=1
while [ "$i" -le "$runs" ]; do
  n=0
  for program in "$@"; do
    n=$((n + 1))
    DISPLAY=$display sh -c 'FIRST_PICTURE_T0=$(date +%s%N) LD_PRELOAD=$1 exec "$0"' \
      "$program" "$work/first_picture.so" >/dev/null 2>"$work/err" || true
    [ -z "${FIRST_PICTURE_PHASES:-}" ] || grep '^phase' "$work/err" | sed "s|^|$program run $i: |"
    ms=$(sed -n 's/^first-picture //p' "$work/err")
    [ -n "$ms" ] || { cat "$work/err" >&2; echo "$program: no picture" >&2; exit 1; }
    echo "$ms" >>"$work/times$n"
  done
  i=$((i + 1))
done
n=0
for program in "$@"; do
  n=$((n + 1))
  sort -n "$work/times$n" | awk -v p="$program" '{ t[NR] = $1 }
    END { printf "%s: first picture %.0f ms median, %.0f to %.0f ms (%d runs)\n",
          p, (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2), t[1], t[NR], NR }'
done
