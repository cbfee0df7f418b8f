"""Measures the page for bench/README.md: the size of its files, the time from load to the first
frame, many snapshot times headless, the CPU its processes take in a 60 s run at real speed, and
the drift after it.

    python3 tests/web/bench_page.py BUILD_WEB_DIR [SECONDS]"""

import gzip
import os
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

        session = browser.session()
        page = browser.open(server.url(""))
        page.wait_for("window.tarvel && tarvel.state === 'ready'", 60)
        page.click(200, 200)
        time.sleep(1)
        before, t0 = cpu_times(session), time.monotonic()
        time.sleep(seconds)
        after, t1 = cpu_times(session), time.monotonic()
        s = page.evaluate("tarvel.stats")
        wall = t1 - t0
        by_type = {}
        for key, t in after.items():
            by_type[key[0]] = by_type.get(key[0], 0) + t - before.get(key, 0)
        print(f"CPU over {wall:.0f} s at real speed (share of one core):")
        for kind, t in sorted(by_type.items()):
            print(f"  {kind:10} {100 * t / wall:5.1f} %")
        print(f"  all        {100 * sum(by_type.values()) / wall:5.1f} %")
        print(f"after {s['reachedWallMs'] / 1000:.1f} s: show time {s['reachedMs']:.0f} ms at wall "
              f"{s['reachedWallMs']:.1f} ms (late {s['reachedWallMs'] - s['reachedMs']:+.1f} ms; "
              f"least lateness over the last second {s['driftMs']:+.2f} ms), "
              f"frames {s['frames']}, largest refresh step {s['maxRefreshGap']}, "
              f"re-anchors {s['reanchors']}")
        browser.close_page(page)
        session.close()
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
