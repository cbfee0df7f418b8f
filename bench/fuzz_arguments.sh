#!/bin/sh
# Fuzzes the command line of the built program for a bounded time: random and hostile argument
# lists (unknown options, missing values, huge, negative and NaN numbers, empty strings, newlines
# and other control characters, "=", long strings, paths into missing and read-only folders,
# devices, links, existing files that must survive), each run headless in a fresh scratch folder.
#
# Usage: bench/fuzz_arguments.sh [SECONDS]   (default 60)
#   TARVEL=path/to/tarvel   the program (default build/tarvel); a sanitizer build
#                           (-DTARVEL_SANITIZE=ON) also catches memory errors and leaks
#   FUZZ_SEED=N             repeat a run's choices (each run prints its seed)
# Needs python3. Reports, for each run that shows one: an exit code outside 0, 1, 2, 3; a crash
# or a sanitizer report; a message on standard error that is not exactly one line of its own
# ("tarvel: ...", and the usage after a bad option); a file that was there before and changed
# without being named as an output, or any change at all after a refused start (code 2); a
# temporary left behind. The last line sums up; the exit status is 1 when anything was found.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
program=${TARVEL:-build/tarvel}
if [ ! -x "$program" ]; then
  echo "fuzz_arguments: no program at $program (build it, or set TARVEL)" >&2
  exit 2
fi
exec python3 - "$program" "$seconds" <<'PYTHON'
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

program = os.path.abspath(sys.argv[1])
seconds = float(sys.argv[2])
seed = int(os.environ.get("FUZZ_SEED", str(random.SystemRandom().randrange(1 << 32))))
rng = random.Random(seed)
tune = os.path.join(os.path.dirname(program), "msx2.s3m")

env = dict(os.environ)
# No window may open on a real desktop, and sanitizer reports must end the run.
for name in ("DISPLAY", "WAYLAND_DISPLAY"):
    env.pop(name, None)
env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:exitcode=99"
env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:exitcode=99"

usage = subprocess.run([program, "--help"], capture_output=True, env=env).stdout.decode(
    "utf-8", "replace")

OPTIONS = ["--headless", "--speed", "--scale", "--fullscreen", "--fit", "--display",
           "--window-stats", "--trace", "--snapshot-dir", "--snapshot-at", "--keys", "--record",
           "--lossless", "--fps", "--record-scale", "--help", "--version"]
HOSTILE_OPTIONS = ["--nope", "-x", "-", "--", "--trace=t.tsv", "--speed=2", "=", "--HEADLESS",
                   "headless", "--trace\n", "-h", "--recor", "--keys\t", "\x1b[2J", ""]
NUMBERS = ["0", "1", "2", "-1", "-0", "7", "16", "17", "240", "241", "8", "9", "0.01", "0.0099",
           "1e-12", "1e308", "1e400", "10000", "10000.5", "nan", "NaN", "inf", "-inf", "0x10",
           "1e4", " 3", "3 ", "+3", "18446744073709551615", "18446744073709551616",
           "99999999999999999999999", "3.", ".5", "1,5", "", "\n", "5\n", "=", "x" * 5000]
WORDS = ["integer", "fill", "scan", "frame", "INTEGER", "fil", "", "\n", "=", "é", "%s%n%x",
         "\x7f", "x" * 5000]
PATHS = ["keep.tsv", "keep.mkv", "keep.mp4", "keep.png", "link.tsv", "link.mkv", "loop",
         "dangling.tsv", "sub", "sub/", "sub/new.tsv", "ro/new.tsv", "ro/keep.tsv", "rofile.tsv",
         "nodir/x.tsv", "a/b/c", "keep.tsv/x", ".", "..", "", "new.tsv", "new.mkv", "new.webm",
         "new.mp4", "new.avi", "noext", "snaps", "snaps/at-100.png", "new dir", "x\ny.tsv",
         "/dev/null", "/dev/full", "/dev/stdout", "/proc/self/fd/1", "/proc/self/fd/0",
         "/proc/self/fd/99", "n" * 300, "d/" * 2100 + "x", "-", "--headless", "=", "t=.tsv"]
KEYS = ["10:esc", "3000:esc", "0:f1,1:a", ":", "1:", ":esc", "x:esc", "1:zz", "1:f13", "5:255",
        "5:256", "18446744073709551615:esc", "18446744073709551616:esc", "-1:esc", "1:esc,",
        ",", "", "1:\n", "1:esc" * 2000]
TIMES = ["100", "0", "100,400000", "1,,2", ",", "", "-5", "18446744073709551615",
         "99999999999999999999", "255725", "255724,255725", "1e3", "5\n",
         ",".join(str(i * 997) for i in range(300))]

VALUES = {"--speed": NUMBERS, "--scale": NUMBERS, "--fps": NUMBERS, "--record-scale": NUMBERS,
          "--fit": WORDS, "--display": WORDS, "--trace": PATHS, "--snapshot-dir": PATHS,
          "--record": PATHS, "--keys": KEYS, "--snapshot-at": TIMES}


# Values each option takes, for the runs that are well-formed but for their paths.
GOOD = {"--speed": ["1", "2.5", "0.01", "10000"], "--scale": ["1", "2", "16"],
        "--fps": ["1", "15", "60", "240"], "--record-scale": ["1", "2"],
        "--fit": ["integer", "fill"], "--display": ["scan", "frame"],
        "--keys": ["10:esc", "3000:esc", "0:f1,1:a,2:esc", "18446744073709551615:esc"],
        "--snapshot-at": ["100", "0,100", "100,400000", "255725", "18446744073709551615"]}


def any_value():
    pool = rng.choice([NUMBERS, WORDS, PATHS, KEYS, TIMES])
    return rng.choice(pool)


def arguments():
    if rng.random() < 0.5:
        return well_formed()
    args = []
    # Mostly well-formed, so that runs get as far as their outputs; now and then hostile.
    for _ in range(rng.randint(0, 6)):
        roll = rng.random()
        if roll < 0.04:
            args.append(rng.choice(HOSTILE_OPTIONS))
        elif roll < 0.06:
            args.append(any_value())
        else:
            option = rng.choice(OPTIONS)
            args.append(option)
            if option in VALUES and rng.random() < 0.97:
                pool = VALUES[option] if rng.random() < 0.9 else [any_value()]
                args.append(rng.choice(pool))
    if rng.random() < 0.85:
        args.insert(rng.randint(0, len(args)), "--headless")
    # A recording of the whole show takes seconds: most are cut short by an escape.
    if "--record" in args and rng.random() < 0.9:
        args += ["--keys", "400:esc", "--record-scale", "1"]
    return args


def well_formed():
    args = ["--headless"]
    for option in rng.sample(["--trace", "--snapshot-dir", "--snapshot-at", "--record", "--keys",
                              "--display", "--speed"], rng.randint(1, 4)):
        args += [option, rng.choice(GOOD.get(option, PATHS))]
    if "--record" in args:
        args += ["--keys", "400:esc", "--record-scale", "1"]
        if rng.random() < 0.3:
            args.append("--lossless")
    return args


def make_folder(work):
    def put(name, text, mode=None):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
        if mode is not None:
            os.chmod(os.path.join(work, name), mode)
    for name in ("keep.tsv", "keep.mkv", "keep.mp4", "keep.png"):
        put(name, "precious " + name + "\n")
    os.symlink("keep.tsv", os.path.join(work, "link.tsv"))
    os.symlink("keep.mkv", os.path.join(work, "link.mkv"))
    os.symlink("loop", os.path.join(work, "loop"))
    os.symlink("nodir/x.tsv", os.path.join(work, "dangling.tsv"))
    os.mkdir(os.path.join(work, "sub"))
    os.mkdir(os.path.join(work, "ro"))
    put("ro/keep.tsv", "precious ro\n")
    os.chmod(os.path.join(work, "ro"), 0o555)
    put("rofile.tsv", "precious read-only\n", 0o444)
    os.mkdir(os.path.join(work, "snaps"))
    put("snaps/at-100.png", "precious picture\n")
    if os.path.exists(tune):
        shutil.copy(tune, os.path.join(work, "msx2.s3m"))


def contents(work):
    """Everything under the folder: kind, content or link target, mode."""
    seen = {}
    for root, dirs, files in os.walk(work):
        for name in dirs + files:
            path = os.path.join(root, name)
            rel = os.path.relpath(path, work)
            st = os.lstat(path)
            if stat.S_ISLNK(st.st_mode):
                seen[rel] = ("link", os.readlink(path))
            elif stat.S_ISDIR(st.st_mode):
                seen[rel] = ("folder", stat.S_IMODE(st.st_mode))
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    seen[rel] = ("file", f.read(), stat.S_IMODE(st.st_mode))
            else:
                seen[rel] = ("other",)
    return seen


def named_outputs(work, args):
    """What the arguments may name as an output, resolved: each existing file a token names
    (through links), and snapshot names in any folder a token names (or the current one)."""
    named = set()
    folders = {"."}
    for token in args:
        if not token or "\0" in token:
            continue
        path = os.path.join(work, token)
        try:
            real = os.path.realpath(path)
        except (OSError, ValueError):
            continue
        if real.startswith(os.path.realpath(work) + os.sep):
            rel = os.path.relpath(real, os.path.realpath(work))
            named.add(rel)
            if os.path.isdir(real):
                folders.add(rel)
    snapshot = lambda name: name.endswith(".png") and (
        name.startswith("at-") or name == "closegraph.png" or name[:2].isdigit())
    return named, folders, snapshot


def one_line_messages(err, code, args):
    """The messages on standard error, or the reason they are not one line each."""
    if any(a in ("/dev/stderr", "/proc/self/fd/2") for a in args):
        return None  # an output was sent to standard error itself
    text = err
    if code == 2 and text.endswith(usage):
        text = text[: len(text) - len(usage)]
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    elif text:
        return "standard error does not end with a line break"
    for line in lines:
        if not line.startswith("tarvel: "):
            return "a line that is no message of its own: " + repr(line[:200])
    if code == 2 and len(lines) != 1:
        return "a refused start says %d lines, not one" % len(lines)
    return None


def check(work, args, before, result):
    problems = []
    if result is None:
        return ["no end within the time limit (killed)"]
    code = result.returncode
    err = result.stderr.decode("utf-8", "replace")
    if code < 0:
        problems.append("killed by signal %d" % -code)
    elif code not in (0, 1, 2, 3):
        problems.append("exit code %d" % code)
    for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehavior",
                 "Segmentation fault", "terminate called", "Aborted"):
        if mark in err:
            problems.append("sanitizer or crash report: " + mark)
            break
    why = one_line_messages(err, code, args)
    if why:
        problems.append(why)
    after = contents(work)
    for name in after:
        base = os.path.basename(name)
        if base.startswith(".") and base.endswith(".part"):
            problems.append("a temporary was left: " + name)
    if code == 2:
        if after != before:
            changed = sorted(set(before) ^ set(after)) + sorted(
                n for n in before if n in after and before[n] != after[n])
            problems.append("a refused start changed the folder: " + ", ".join(changed[:8]))
    else:
        named, folders, snapshot = named_outputs(work, args)
        for name, was in before.items():
            now = after.get(name)
            if now == was:
                continue
            folder = os.path.dirname(name) or "."
            if name in named or (folder in folders and snapshot(os.path.basename(name))):
                if now is not None and now[0] == was[0]:
                    continue  # an output it was asked to replace
            problems.append("a file that was there changed: %s (%s -> %s)" % (
                name, str(was)[:60], str(now)[:60]))
    return problems


def main():
    start = time.monotonic()
    deadline = start + seconds
    runs = 0
    findings = 0
    codes = {}
    scratch = tempfile.mkdtemp(prefix="tarvel-fuzz-")
    print("fuzz_arguments: %s for %g s, seed %d, in %s" % (program, seconds, seed, scratch))
    try:
        while time.monotonic() < deadline:
            work = os.path.join(scratch, "run")
            if os.path.exists(work):
                if os.path.isdir(os.path.join(work, "ro")):
                    os.chmod(os.path.join(work, "ro"), 0o755)
                shutil.rmtree(work)
            os.mkdir(work)
            make_folder(work)
            args = arguments()
            before = contents(work)
            try:
                result = subprocess.run([program] + args, cwd=work, stdin=subprocess.DEVNULL,
                                        capture_output=True, env=env, timeout=120)
            except subprocess.TimeoutExpired:
                result = None
            except ValueError:  # an argument Python can't pass (a NUL)
                continue
            runs += 1
            if result is not None:
                codes[result.returncode] = codes.get(result.returncode, 0) + 1
            problems = check(work, args, before, result)
            if problems:
                findings += 1
                shown = [a if len(a) <= 80 else a[:40] + "...(%d)" % len(a) for a in args]
                print("FOUND (run %d): %r" % (runs, shown))
                for p in problems:
                    print("  " + p)
                if result is not None:
                    print("  exit %d; standard error: %r" % (
                        result.returncode, result.stderr[:600].decode("utf-8", "replace")))
                sys.stdout.flush()
    finally:
        ro = os.path.join(scratch, "run", "ro")
        if os.path.isdir(ro):
            os.chmod(ro, 0o755)
        shutil.rmtree(scratch, ignore_errors=True)
    print("fuzz_arguments: %d runs in %.0f s (exit codes %s), %d finding(s), seed %d" % (
        runs, time.monotonic() - start,
        ", ".join("%d: %d" % kv for kv in sorted(codes.items())), findings, seed))
    return 1 if findings else 0


signal.signal(signal.SIGINT, signal.default_int_handler)
sys.exit(main())
PYTHON
