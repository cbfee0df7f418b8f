"""Measures the page's sound for bench/README.md over a live run at real speed: how far the sound
taken from the program runs ahead of the sound heard, the underruns, the main thread's busy
time, the CPU of Chromium's processes, and the show's drift.

    python3 tests/web/bench_sound.py BUILD_WEB_DIR [SECONDS]

The lead is how long from now the last frame taken from the program (the player's position)
will be heard: the end of the ScriptProcessorNode's latest buffer (its playbackTime), or the
worklet's queue after what it reported played (tarvel.audio.played, playedAt), less the
context's time, plus its base and output latency; sampled at every animation frame. The hooks
below wrap the browser's own objects, not the page's, so both kinds of page are measured alike. An underrun is a ScriptProcessorNode callback that
ran after its buffer's playback time, or a render quantum the worklet found short
(tarvel.audio.underruns)."""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from bench_page import cpu_times, print_cpu, print_drift  # noqa: E402

# Installed before the click that makes the context.
HOOKS = r"""
(function () {
  var probe = window.soundProbe = { contexts: [], lead: [], late: 0, callbacks: 0, heardEnd: 0 };
  var Made = window.AudioContext;
  window.AudioContext = function (o) { var c = new Made(o); probe.contexts.push(c); return c; };
  window.AudioContext.prototype = Made.prototype;
  var create = Made.prototype.createScriptProcessor;
  Made.prototype.createScriptProcessor = function () {
    var node = create.apply(this, arguments), context = this, handler = null;
    Object.defineProperty(node, "onaudioprocess", {
      set: function (f) {
        handler = f;
        node.addEventListener("audioprocess", function (e) {
          probe.callbacks++;
          probe.heardEnd = e.playbackTime + e.outputBuffer.length / 48000;
          if (context.currentTime > e.playbackTime) probe.late++;
          if (handler) handler(e);
        });
      },
      get: function () { return handler; },
    });
    return node;
  };
  function sample() {
    var c = probe.contexts[0], a = window.tarvel && tarvel.audio;
    if (c && a && a.frames > 0 && tarvel.state === "running") {
      // When the last frame taken will be heard.
      var end = a.playedAt !== undefined ? a.playedAt + (a.frames - a.played) / 48000
                                         : probe.heardEnd;
      var latency = (c.baseLatency || 0) + (c.outputLatency || 0);
      probe.lead.push(1000 * (end - c.currentTime + latency));
      probe.latency = latency;
    }
    requestAnimationFrame(sample);
  }
  requestAnimationFrame(sample);
})();
"""


def task_seconds(page):
    metrics = page.call("Performance.getMetrics")["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def main():
    folder = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    server = cdp.StaticServer(folder)
    browser = cdp.Browser()
    try:
        session = browser.session()
        page = browser.open(server.url(""))
        page.wait_for("window.tarvel && tarvel.state === 'ready'", 60)
        page.evaluate(HOOKS)
        page.call("Performance.enable")
        page.click(200, 200)
        time.sleep(1)
        before, busy0, t0 = cpu_times(session), task_seconds(page), time.monotonic()
        time.sleep(seconds)
        after, busy1, t1 = cpu_times(session), task_seconds(page), time.monotonic()
        s = page.evaluate("tarvel.stats")
        a = page.evaluate("tarvel.audio")
        p = page.evaluate("({lead: soundProbe.lead, late: soundProbe.late, "
                          "callbacks: soundProbe.callbacks, latency: soundProbe.latency})")
        wall = t1 - t0
        print_cpu(before, after, wall)
        print(f"main thread busy {100 * (busy1 - busy0) / wall:.1f} % of the wall time")
        lead = p["lead"][len(p["lead"]) // 10:]  # the start settles first
        if lead:
            q = statistics.quantiles(lead, n=100)
            print(f"lead of the sound taken over the sound heard: median "
                  f"{statistics.median(lead):.1f} ms, 1st percentile {q[0]:.1f} ms, 99th "
                  f"{q[98]:.1f} ms, least {min(lead):.1f} ms, most {max(lead):.1f} ms "
                  f"({len(lead)} samples; base and output latency {1000 * p['latency']:.1f} ms)")
        underruns = a.get("underruns", p["late"])
        print(f"underruns {underruns} (late ScriptProcessorNode callbacks {p['late']} of "
              f"{p['callbacks']}); audio {a}")
        print_drift(s)
        browser.close_page(page)
        session.close()
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
