"""The timeline's thumbnails (web/thumbnails.js): the native snapshot of the moment, downscaled;
the latest request wins; the page's own run is untouched. Run by tests/web/run_tests.py."""

import base64
import os
import unittest

from page_fixture import ENDED, PageRun, native, png_rgb, read_trace, trace_rows
import page_fixture as fx

W, H, SCALE = 640, 480, 4

# The thumbnail of request(ms) as RGB bytes, with the moment it shows.
READ = """(async () => {
  var r = await TarvelThumbnails.request(%d);
  if (!r) return null;
  var c = new OffscreenCanvas(r.image.width, r.image.height);
  var x = c.getContext("2d");
  x.drawImage(r.image, 0, 0);
  var d = x.getImageData(0, 0, c.width, c.height).data;
  var s = "";
  for (var i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  return { ms: r.ms, w: c.width, h: c.height, rgb: btoa(s) };
})()"""


def downscale(rgb):
    """640x480 RGB averaged over 4x4 blocks, rounded to nearest: 160x120 RGB."""
    out = bytearray()
    for ty in range(H // SCALE):
        rows = [rgb[(ty * SCALE + dy) * W * 3:(ty * SCALE + dy + 1) * W * 3] for dy in range(SCALE)]
        for tx in range(W // SCALE):
            for c in range(3):
                s = sum(row[(tx * SCALE + dx) * 3 + c] for row in rows for dx in range(SCALE))
                out.append((s + 8) >> 4)
    return bytes(out)


def moments():
    """A flash of the titles, the middle of a day and of the greetings, from a native trace."""
    assert native("--trace", "thumbs.tsv") == 0
    delays = [r for r in trace_rows(read_trace(fx.work_path("thumbs.tsv"))) if r[1] == "delay"]
    flash = next(r for r in delays if r[3] == "PlayTitles" and r[2] == "10")
    day = [r for r in delays if r[3] == "PlayDay5"]
    greetings = [r for r in delays if r[3] == "PlayGreetings"]
    return {"flash": flash[0] + 5, "day": day[len(day) // 2][0],
            "greetings": next(r for r in greetings if r[0] > 204000)[0] + 3,
            "late greetings": greetings[-len(greetings) // 5][0]}


class ThumbnailTest(unittest.TestCase):

    def test_each_moment_is_the_native_snapshot_downscaled(self):
        times = moments()
        with PageRun("") as page:
            self.assertTrue(page.wait_for("window.tarvel && tarvel.state === 'ready'", 60))
            grid_from, step = page.evaluate("[TarvelThumbnails.GRID_FROM_MS, "
                                            "TarvelThumbnails.GRID_STEP_MS]")
            self.assertGreater(times["greetings"], 199176)
            self.assertLess(times["greetings"], grid_from)
            self.assertGreater(times["late greetings"], grid_from)
            got = {name: page.evaluate(READ % t) for name, t in times.items()}
            # Once the grid's pass is done, a late moment comes from it.
            self.assertTrue(page.wait_for("TarvelThumbnails.status().gridDone", 30))
            got["late greetings (grid)"] = page.evaluate(READ % times["late greetings"])
            self.assertEqual(page.evaluate("TarvelThumbnails.status().errors"), [])
        # Before the grid a thumbnail shows the moment itself; after it, the nearest grid moment
        # (or the moment itself while the pass has not reached it).
        late = times["late greetings"]
        on_grid = grid_from + round((late - grid_from) / step) * step
        allowed = {name: {t} for name, t in times.items()}
        allowed["late greetings"] = {late, on_grid}
        allowed["late greetings (grid)"] = {on_grid}
        for name, r in got.items():
            self.assertIsNotNone(r, f"no thumbnail for {name}")
            self.assertIn(r["ms"], allowed[name], name)
        listed = ",".join(str(t) for t in sorted({r["ms"] for r in got.values()}))
        snaps = fx.work_path("thumb-snaps")
        self.assertEqual(native("--snapshot-at", listed, "--snapshot-dir", snaps), 0)
        for name, r in got.items():
            with self.subTest(name):
                self.assertEqual((r["w"], r["h"]), (W // SCALE, H // SCALE))
                want = downscale(png_rgb(os.path.join(snaps, f"at-{r['ms']}.png")))
                have = base64.b64decode(r["rgb"])
                if have != want:
                    first = next(i for i in range(len(want)) if have[i] != want[i]) // 3
                    self.fail(f"{name} ({r['ms']} ms) differs first at x={first % 160} "
                              f"y={first // 160}")
        pictures = {got[name]["rgb"] for name in times}
        self.assertEqual(len(pictures), 4, "the four moments are four different pictures")

    def test_the_latest_request_wins(self):
        with PageRun("") as page:
            self.assertTrue(page.wait_for("window.tarvel && tarvel.state === 'ready'", 60))
            got = page.evaluate("""(async () => {
              var all = [150000, 90000, 2000, 120000].map(function (t) {
                return TarvelThumbnails.request(t);
              });
              var r = await Promise.all(all);
              var s = TarvelThumbnails.status();
              return { ms: r.map(function (x) { return x && x.ms; }), runs: s.runs,
                       dropped: s.dropped };
            })()""")
        # Two workers take the first two; 2000 waits and is replaced by 120000 before it starts.
        # The first may come too late to be shown: after 90000, it would step back.
        self.assertIn(got["ms"][0], (None, 150000))
        self.assertEqual(got["ms"][1:], [90000, None, 120000])
        self.assertEqual((got["runs"], got["dropped"]), (3, 1))

    def test_the_pages_run_is_untouched_while_thumbnails_render(self):
        self.assertEqual(native("--trace", "alongside.tsv"), 0)
        expected = read_trace(fx.work_path("alongside.tsv"))
        # The run starts once the thumbnails' workers are warm (its tune is held back until a
        # first thumbnail came): a cold start of theirs may take longer than the whole run.
        hold = ("(function () { var fetched = window.fetch; window.fetch = function (u) {"
                " var r = fetched.apply(this, arguments);"
                " if (String(u).indexOf('msx2.s3m') < 0) return r;"
                " return new Promise(function (ok) {"
                " addEventListener('DOMContentLoaded', function () {"
                " TarvelThumbnails.request(1000).then(function () { ok(r); }); }); }); }; })();")
        with PageRun("?headless&trace", before_load=hold) as page:
            self.assertTrue(page.wait_for("window.tarvel && tarvel.state === 'running'", 60, 0.01))
            page.evaluate("""(function () {
              window.thumbs = 0;
              function again() {
                if (tarvel.state === 'ended') return;
                TarvelThumbnails.request(Math.random() * 255725).then(function (r) {
                  if (r && tarvel.state === 'running') thumbs++;
                  again();
                });
              }
              again();
            })()""")
            self.assertEqual(page.wait_for(ENDED, 180), "ended")
            self.assertGreater(page.evaluate("thumbs"), 0, "no thumbnail during the run")
            got = page.evaluate("tarvel.trace")
        self.assertTrue(got == expected, "the page's trace differs with thumbnails rendering")


if __name__ == "__main__":
    unittest.main()
