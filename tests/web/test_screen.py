"""The picture's size and place on the page: whole factors of device pixels at every device pixel
ratio, a phone's width in portrait and height in landscape, and full screen where the
Fullscreen API is missing. Run by tests/web/run_tests.py.

A run ends at once with ?headless; the canvas, shown again, then takes a test picture through
TarvelScreen.put, and the page's screenshot (device pixels) is read back in the page itself."""

import base64
import contextlib
import json
import os
import unittest

import cdp
import page_fixture as fx
from page_fixture import ENDED

SHOTS = os.environ.get("TARVEL_SHOTS")  # a folder for screenshots to look at, if set
SHOW_AT = 100000  # a show time with a day's picture
# The snapshot at SHOW_AT (RGB) as RGBA.
SHOW_PICTURE = """(function () {
  var rgb = atob(tarvel.snapshots[%d]), a = new Uint8Array(640 * 480 * 4);
  for (var i = 0, j = 0; j < a.length; i += 3, j += 4) {
    a[j] = rgb.charCodeAt(i); a[j + 1] = rgb.charCodeAt(i + 1); a[j + 2] = rgb.charCodeAt(i + 2);
    a[j + 3] = 255;
  }
  return a;
})()""" % SHOW_AT

# Every picture pixel differs from its neighbours across and down, and none is black: a blended
# column or row, or a picture off its place by a device pixel, shows in every comparison.
PATTERN = """(function () {
  var a = new Uint8Array(640 * 480 * 4);
  for (var y = 0, i = 0; y < 480; ++y)
    for (var x = 0; x < 640; ++x, i += 4) {
      a[i] = x & 1 ? 255 : 0; a[i + 1] = y & 1 ? 255 : 0; a[i + 2] = 128; a[i + 3] = 255;
    }
  return a;
})()"""

# The screenshot decoded by the page: the box of its non-black pixels, and for a whole factor k
# the device pixels that differ from PATTERN's pixel (their place // k) inside it.
MEASURE = """(async function (png) {
  var img = new Image();
  img.src = "data:image/png;base64," + png;
  await img.decode();
  var W = img.width, H = img.height;
  var c = new OffscreenCanvas(W, H), g = c.getContext("2d");
  g.drawImage(img, 0, 0);
  var d = g.getImageData(0, 0, W, H).data;
  var l = W, r = -1, t = H, b = -1;
  for (var y = 0, i = 0; y < H; ++y)
    for (var x = 0; x < W; ++x, i += 4)
      if (d[i] | d[i + 1] | d[i + 2]) {
        if (x < l) l = x;
        if (x > r) r = x;
        if (y < t) t = y;
        if (y > b) b = y;
      }
  var w = r - l + 1, h = b - t + 1, k = w / 640, wrong = 0, first = null;
  if (k >= 1 && k === Math.floor(k) && h === 480 * k)
    for (var y = t; y <= b; ++y)
      for (var x = l; x <= r; ++x) {
        var i = (y * W + x) * 4, px = ((x - l) / k) | 0, py = ((y - t) / k) | 0;
        if (d[i] !== (px & 1 ? 255 : 0) || d[i + 1] !== (py & 1 ? 255 : 0) || d[i + 2] !== 128) {
          ++wrong;
          if (!first) first = [x, y, d[i], d[i + 1], d[i + 2]];
        }
      }
  return { W: W, H: H, left: l, top: t, w: w, h: h, wrong: wrong, first: first };
})"""


@contextlib.contextmanager
def ended_page(browser, query="?headless"):
    """A page whose headless run has ended, its canvas shown again and nothing else."""
    page = browser.open(fx.server.url(query))
    try:
        assert page.wait_for(ENDED, 60) == "ended", page.evaluate("tarvel.errors")
        page.evaluate("""[...document.body.children, ...TarvelScreen.stage.children].forEach(
            function (e) { e.hidden = e !== TarvelScreen.stage && e !== TarvelScreen.canvas; });
          TarvelScreen.show(true)""")
        yield page
    finally:
        browser.close_page(page)


def settle(page):
    """Two animation frames: the resize, the observer and the drawing are done."""
    page.evaluate("new Promise(function (f) { requestAnimationFrame(function () {"
                  " requestAnimationFrame(f); }); })")


def measure(page, picture=PATTERN, keep=None):
    page.evaluate(f"TarvelScreen.put({picture})")
    settle(page)
    png = page.call("Page.captureScreenshot", format="png")["data"]
    if keep:
        os.makedirs(os.path.dirname(keep), exist_ok=True)
        with open(keep, "wb") as f:
            f.write(base64.b64decode(png))
    return page.evaluate(f"{MEASURE}({json.dumps(png)})")


class WholeFactorTest(unittest.TestCase):
    """On a desktop window every picture pixel is a k x k block of device pixels, k the largest
    that fits, centred, at whole and fractional ratios: set by the system (a forced scale
    factor, as a monitor's) and emulated (DevTools' device mode)."""

    SIZES = [(1366, 768), (1001, 701), (1920, 1080)]

    def check(self, page, label):
        got = measure(page)
        k = min(got["W"] // 640, got["H"] // 480)
        self.assertEqual((got["w"], got["h"]), (640 * k, 480 * k), f"{label}: {got}")
        self.assertEqual(got["wrong"], 0, f"{label}: blended or misplaced pixels {got}")
        # Centred within a device pixel: a viewport of 1001.6 CSS px at 1.25 is 1252 device
        # pixels, of which the screenshot keeps 1251.
        self.assertLessEqual(abs(2 * got["left"] + got["w"] - got["W"]), 2, f"{label}: {got}")
        self.assertLessEqual(abs(2 * got["top"] + got["h"] - got["H"]), 2, f"{label}: {got}")

    def test_forced_ratios(self):
        for ratio in ("1.25", "2", "3"):
            browser = cdp.Browser(window="1366,768",
                                  extra=[f"--force-device-scale-factor={ratio}"])
            try:
                with ended_page(browser) as page:
                    self.assertEqual(page.evaluate("devicePixelRatio"), float(ratio))
                    self.check(page, f"window at {ratio}")
                    for w, h in self.SIZES:
                        page.call("Emulation.setDeviceMetricsOverride", width=w, height=h,
                                  deviceScaleFactor=0, mobile=False)
                        self.check(page, f"{w}x{h} at {ratio}")
            finally:
                browser.close()

    def test_emulated_ratios(self):
        with ended_page(fx.browser) as page:
            for ratio in (1, 1.25, 2, 3):
                for w, h in self.SIZES:
                    page.call("Emulation.setDeviceMetricsOverride", width=w, height=h,
                              deviceScaleFactor=ratio, mobile=False)
                    self.check(page, f"{w}x{h} at {ratio} (emulated)")


class PhoneTest(unittest.TestCase):
    """A phone (390x844 at 3, touch): the picture the width of the screen in portrait, its
    height in landscape, by the sharp fill; not taken for full screen."""

    def test_portrait_and_landscape(self):
        browser = cdp.Browser(window="390,844", extra=["--force-device-scale-factor=3"])
        try:
            with ended_page(browser, f"?headless&snapshot-at={SHOW_AT}") as page:
                page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
                for (w, h), name, prescale in [((390, 844), "portrait", 1),
                                               ((844, 390), "landscape", 2)]:
                    page.call("Emulation.setDeviceMetricsOverride", width=w, height=h,
                              deviceScaleFactor=0, mobile=True, screenWidth=w, screenHeight=h,
                              screenOrientation={"type": f"{name}Primary",
                                                 "angle": 0 if name == "portrait" else 90})
                    got = measure(page)
                    self.assertEqual((got["W"], got["H"]), (w * 3, h * 3))
                    if name == "portrait":
                        self.assertLessEqual(abs(got["w"] - got["W"]), 1, got)
                    else:
                        self.assertLessEqual(abs(got["h"] - got["H"]), 1, got)
                    self.assertLessEqual(abs(got["w"] * 3 - got["h"] * 4), 4, f"not 4:3 {got}")
                    self.assertEqual((got["left"], got["top"]),
                                     ((got["W"] - got["w"]) // 2, (got["H"] - got["h"]) // 2))
                    placed = page.evaluate("TarvelScreen.placement()")
                    self.assertEqual((placed["prescale"], placed["linear"]), (prescale, True))
                    self.assertFalse(page.evaluate(
                        "TarvelScreen.isFullScreen() || document.body.classList.contains("
                        "'fullscreen')"), "a phone's page taken for full screen")
                    if SHOTS:  # the show's picture, to look at
                        measure(page, SHOW_PICTURE, keep=f"{SHOTS}/screen-phone-{name}.png")
        finally:
            browser.close()


class FullScreenTest(unittest.TestCase):
    """The full-screen toggle: the Fullscreen API where there is one, else the stage fills the
    page; either way the sharp fill, and the same call goes back."""

    def state(self, page):
        return page.evaluate("""({ full: TarvelScreen.isFullScreen(),
          fillPage: document.body.classList.contains('fill-page'),
          stage: (function (r) { return [r.left, r.top, r.width, r.height]; })(
            TarvelScreen.stage.getBoundingClientRect()),
          view: [innerWidth, innerHeight],
          placed: TarvelScreen.placement(), seen: window.seen })""")

    def toggle(self, page):
        page.call("Runtime.evaluate", expression="TarvelScreen.toggleFullScreen()",
                  userGesture=True, awaitPromise=True)
        settle(page)

    def test_toggle_with_and_without_the_fullscreen_api(self):
        # The API's full screen is the headless browser's screen, 800x600; without the API the
        # page of 1366x768 is filled.
        for api in (True, False):
            with self.subTest(api=api), ended_page(fx.browser) as page:
                if not api:
                    page.call("Emulation.setDeviceMetricsOverride", width=1366, height=768,
                              deviceScaleFactor=1, mobile=False)
                    page.evaluate("delete Element.prototype.requestFullscreen")
                page.evaluate("window.seen = [];"
                              " TarvelScreen.onFullScreenChange(function (f) { seen.push(f); })")
                settle(page)
                before = self.state(page)
                self.assertFalse(before["full"])
                self.assertEqual(before["placed"]["w"], 640)  # the whole factor, 1
                self.toggle(page)
                self.assertTrue(page.wait_for("TarvelScreen.placement().linear", 5))
                s = self.state(page)
                self.assertTrue(s["full"], s)
                self.assertEqual(s["fillPage"], not api, s)
                w, h = (800, 600) if api else (1366, 768)
                self.assertEqual(s["view"], [w, h])
                self.assertEqual(s["stage"], [0, 0, w, h])
                fill = h * 4 // 3
                got = measure(page)
                self.assertEqual((got["left"], got["top"], got["w"], got["h"]),
                                 ((w - fill) // 2, 0, fill, h), "not the sharp fill")
                self.toggle(page)
                self.assertTrue(page.wait_for("!TarvelScreen.placement().linear", 5))
                after = self.state(page)
                self.assertFalse(after["full"] or after["fillPage"], after)
                self.assertEqual(after["placed"], before["placed"])
                self.assertEqual(after["seen"], [True, False])

if __name__ == "__main__":
    unittest.main()
