"""Measures the page for bench/README.md: the size of its files, the time from load to the first
frame, many snapshot times headless, the CPU its processes take in a 60 s run at real speed,
the drift after it, how soon a seek shows its picture, and the timeline's thumbnails: request
to picture, on a page at rest and beside the show at real speed.

    python3 tests/web/bench_page.py BUILD_WEB_DIR [SECONDS]"""

import gzip
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402


def sizes(folder):
    print("file          raw bytes   gzip -9")
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        print(f"{name:12} {len(data):10,} {len(gzip.compress(data, 9)):9,}")


def cpu_times(session):
    info = session.call("SystemInfo.getProcessInfo")["processInfo"]
    return {(p["type"], p["id"]): p["cpuTime"] for p in info}


# Each request awaited, 20 ms apart: ms from request(t) to its picture.
ONE_BY_ONE = """(async () => {
  var out = [];
  for (var t of %s) {
    var a = performance.now();
    var r = await TarvelThumbnails.request(t);
    if (r) out.push(performance.now() - a);
    await new Promise(function (k) { setTimeout(k, 20); });
  }
  return out;
})()"""
# A drag across the timeline in 2 s, a request every 16 ms: the pictures shown on the way, their
# age when shown; then a request of a new moment before the grid, and its time to its picture.
DRAG = """(async () => {
  var shown = [], all = [];
  for (var i = 0; i <= 125; ++i) {
    var at = performance.now();
    all.push(TarvelThumbnails.request(i * 2040).then(function (at) {
      return function (r) { if (r) shown.push(performance.now() - at); };
    }(at)));
    await new Promise(function (k) { setTimeout(k, 16); });
  }
  var final = TarvelThumbnails.request(150001);  // a moment not rendered before
  var atFinal = performance.now();
  var r = await final;
  var finalMs = performance.now() - atFinal;
  await Promise.all(all);
  return { shown: shown.length, worstAge: Math.max.apply(null, shown), finalMs: finalMs,
           ok: !!r };
})()"""


def thumbnails(browser, server):
    def spread(label, ms):
        ms = sorted(ms)
        print(f"  {label}: median {statistics.median(ms):.0f} ms, worst {ms[-1]:.0f} ms "
              f"({len(ms)} requests)")

    rng = random.Random(23)
    times = [rng.randrange(0, 255725) for _ in range(50)]
    page = browser.open(server.url(""))
    page.wait_for("window.tarvel && tarvel.state === 'ready'", 60, poll=0.01)
    cold = page.evaluate("""(async () => {
      var a = performance.now();
      await TarvelThumbnails.request(60000);
      return performance.now() - a;
    })()""")
    page.wait_for("TarvelThumbnails.status().gridDone", 60, poll=0.01)
    st = page.evaluate("TarvelThumbnails.status()")
    print(f"thumbnails: the first (cold: workers started, wasm compiled) {cold:.0f} ms; the "
          f"grid's pass {st['gridMs']:.0f} ms, {st['gridPictures']} pictures "
          f"({st['gridPictures'] * 160 * 120 * 4 / 1e6:.1f} MB)")
    page.evaluate(ONE_BY_ONE % [1000, 100000, 200000])  # warm-up
    spread("request to picture, page at rest", page.evaluate(ONE_BY_ONE % times))
    page.click(200, 200)
    page.wait_for("tarvel.state === 'running'", 10)
    spread("request to picture, beside the show at real speed",
           page.evaluate(ONE_BY_ONE % times))
    d = page.evaluate(DRAG)
    s = page.evaluate("tarvel.stats")
    print(f"  a drag over the timeline in 2 s (126 requests): {d['shown']} pictures shown, the "
          f"oldest {d['worstAge']:.0f} ms after its request; the last request's picture in "
          f"{d['finalMs']:.0f} ms; the show {s['driftMs']:+.2f} ms late after it")
    browser.close_page(page)


def seek_times(browser, server):
    """From act("seekTo") to the present of the target's picture, paused (so that the first
    present after the act is that picture), for a seek to each chapter's start and back."""
    page = browser.open(server.url(""))
    page.wait_for("window.tarvel && tarvel.state === 'ready'", 60)
    page.click(200, 200)
    page.wait_for("TarvelPlayer.state.showMs > 500", 10)
    page.evaluate("TarvelPlayer.act('playPause'); (function () { var put = TarvelScreen.put;"
                  " TarvelScreen.put = function (rgba) { put(rgba);"
                  " if (window.seekAt && !window.shownAt) window.shownAt = performance.now(); };"
                  " })()")
    page.wait_for("TarvelPlayer.state.paused", 5)
    times = []
    starts = [c["startMs"] for c in page.evaluate("TarvelPlayer.chapters")]
    for t in [x + 500 for x in starts] + [x + 500 for x in reversed(starts)]:
        page.evaluate(f"window.shownAt = 0; window.seekAt = performance.now();"
                      f" TarvelPlayer.act('seekTo', {t})")
        page.wait_for(f"window.shownAt && TarvelPlayer.state.showMs === {t}", 10, poll=0.01)
        times.append(page.evaluate("window.shownAt - window.seekAt"))
    browser.close_page(page)
    return times


def print_cpu(before, after, wall):
    """The CPU each kind of Chromium's processes took between two readings of cpu_times."""
    by_type = {}
    for key, t in after.items():
        by_type[key[0]] = by_type.get(key[0], 0) + t - before.get(key, 0)
    print(f"CPU over {wall:.0f} s at real speed (share of one core):")
    for kind, t in sorted(by_type.items()):
        print(f"  {kind:10} {100 * t / wall:5.1f} %")
    print(f"  all        {100 * sum(by_type.values()) / wall:5.1f} %")


def print_drift(s):
    """How the show kept to the wall clock: tarvel.stats after a run at real speed."""
    print(f"after {s['reachedWallMs'] / 1000:.1f} s: show time {s['reachedMs']:.0f} ms at wall "
          f"{s['reachedWallMs']:.1f} ms (late {s['reachedWallMs'] - s['reachedMs']:+.1f} ms; "
          f"least lateness over the last second {s['driftMs']:+.2f} ms), "
          f"frames {s['frames']}, largest refresh step {s['maxRefreshGap']}, "
          f"re-anchors {s['reanchors']}")


# Watches the page's main thread from its first script: the longest task.
LONG_TASKS = """window.longestTask = 0; new PerformanceObserver(function (l) {
  l.getEntries().forEach(function (e) { longestTask = Math.max(longestTask, e.duration); });
}).observe({ type: "longtask", buffered: true });"""


def snapshots(browser, server, count):
    """?headless&snapshot-at= with count times spread over the show: the time until every
    picture is kept, the longest task on the page's thread and the heap the pictures take."""
    times = ",".join(str(i * 255725 // count) for i in range(count))
    page = browser.open("about:blank")
    page.call("Page.enable")
    # The address is set before the page's scripts run: a line this long is more than the
    # static server takes.
    page.call("Page.addScriptToEvaluateOnNewDocument", source=LONG_TASKS +
              f"history.replaceState(null, '', '?headless&snapshot-at={times}');")
    page.call("Page.navigate", url=server.url(""))
    start = time.monotonic()
    page.wait_for("window.tarvel && tarvel.state === 'ended'", 600, poll=0.05)
    page.evaluate("tarvel.snapshotsDone ? tarvel.snapshotsDone() : 0")
    took = time.monotonic() - start
    page.call("HeapProfiler.collectGarbage")
    got = page.evaluate("(function () { var s = tarvel.snapshots, kept = new Set(), bytes = 0;"
                        " for (var t in s) { var v = s[t]; if (kept.has(v)) continue; kept.add(v);"
                        " bytes += v.size !== undefined ? v.size : v.length; }"
                        " return {times: Object.keys(s).length, kept: kept.size, bytes: bytes,"
                        " heap: performance.memory.usedJSHeapSize, longest: longestTask}; })()")
    browser.close_page(page)
    print(f"{count:,} snapshot times: all kept after {took:.1f} s; {got['times']:,} times, "
          f"{got['kept']:,} pictures of {got['bytes'] / 1e6:.1f} MB, JS heap "
          f"{got['heap'] / 1e6:.0f} MB; longest task {got['longest']:.0f} ms")


def main():
    folder = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    sizes(folder)
    server = cdp.StaticServer(folder)
    browser = cdp.Browser()
    try:
        thumbnails(browser, server)
        ready, first, headless_first = [], [], []
        for _ in range(5):
            page = browser.open(server.url(""))
            page.wait_for("window.tarvel && tarvel.state === 'ready'", 60, poll=0.01)
            ready.append(page.evaluate("tarvel.readyAt"))
            page.click(200, 200)
            page.wait_for("tarvel.stats.firstPresentAt !== null", 30, poll=0.01)
            first.append(page.evaluate("tarvel.stats.firstPresentAt - tarvel.startedAt"))
            browser.close_page(page)
            page = browser.open(server.url("?headless"))
            page.wait_for("window.tarvel && tarvel.stats.firstPresentAt !== null", 60, poll=0.01)
            headless_first.append(page.evaluate("tarvel.stats.firstPresentAt"))
            browser.close_page(page)
        print(f"load to ready (wasm compiled, tune fetched): median {statistics.median(ready):.0f} ms")
        print(f"click to first frame: median {statistics.median(first):.0f} ms")
        print(f"load to first frame (?headless, no click): median "
              f"{statistics.median(headless_first):.0f} ms")

        for count in (1000, 30000):
            snapshots(browser, server, count)

        for query in ("?headless", "?headless&trace"):
            runs = []
            for _ in range(3):
                page = browser.open(server.url(query))
                page.wait_for("window.tarvel && tarvel.state === 'ended'", 120, poll=0.01)
                runs.append(page.evaluate("tarvel.endedAt - tarvel.startedAt"))
                browser.close_page(page)
            print(f"whole show {query}: median {statistics.median(runs) / 1000:.2f} s")

        seeks = seek_times(browser, server)
        print(f"seek to a chapter (22 seeks, paused): picture after median "
              f"{statistics.median(seeks):.0f} ms, worst {max(seeks):.0f} ms")

        session = browser.session()
        page = browser.open(server.url(""))
        page.wait_for("window.tarvel && tarvel.state === 'ready'", 60)
        page.click(200, 200)
        time.sleep(1)
        before, t0 = cpu_times(session), time.monotonic()
        time.sleep(seconds)
        after, t1 = cpu_times(session), time.monotonic()
        s = page.evaluate("tarvel.stats")
        print_cpu(before, after, t1 - t0)
        print_drift(s)
        browser.close_page(page)
        session.close()
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
