"""What a visitor meets on arrival: a missing or broken file named with what to do, the show
without its tune, a refused address shown, starting only by a click, a tap, Enter or Space (with
sound, also for a click during loading), the page's small things, snapshots, window.tarvel's
figures, and playing again offline. Run by tests/web/run_tests.py."""

import base64
import contextlib
import functools
import http.server
import os
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse

import cdp
from page_fixture import ENDED, PageRun, complaints, native, png_rgb, start_live
import page_fixture as fx

READY = "window.tarvel && tarvel.state === 'ready'"
STATUS = "document.getElementById('overlay-status').textContent"


class _Handler(cdp._QuietHandler):
    """The static server's handler; tarvel.wasm sent slowly when `slow` is set."""

    slow = False

    def copyfile(self, source, outputfile):
        if not (self.slow and self.path.split("?")[0].endswith(".wasm")):
            return super().copyfile(source, outputfile)
        while True:
            chunk = source.read(256 * 1024)
            if not chunk:
                return
            try:
                outputfile.write(chunk)
                outputfile.flush()
            except OSError:  # the page went before its file came
                return
            time.sleep(0.15)


class Folder:
    """A copy of the page's folder (its files linked), changed by the test, on a server of its
    own that can be stopped."""

    def __init__(self, slow=False):
        self.dir = tempfile.mkdtemp(prefix="tarvel-folder-", dir=fx.work.name)
        for name in os.listdir(fx.WEB_DIR):
            os.symlink(os.path.join(fx.WEB_DIR, name), os.path.join(self.dir, name))
        handler = type("Handler", (_Handler,), {"slow": slow})
        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=self.dir))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def url(self, query=""):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/index.html{query}"

    def remove(self, name):
        os.unlink(os.path.join(self.dir, name))

    def write(self, name, data):
        self.remove(name)
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


@contextlib.contextmanager
def visit(url, browser=None):
    """A page of url with its console, exceptions and network watched from the start."""
    browser = browser or fx.browser
    page = browser.open("about:blank")
    try:
        for domain in ("Runtime", "Log", "Network", "Page"):
            page.call(f"{domain}.enable")
        page.call("Page.navigate", url=url)
        yield page
    finally:
        browser.close_page(page)


def exceptions(page):
    return [c for c in complaints(page) if c.startswith("exception")]


def shown(page, element_id):
    """Whether the element is laid out on screen with some size."""
    return page.evaluate(f"(function () {{ var r = document.getElementById('{element_id}')"
                         ".getBoundingClientRect(); return r.width > 0 && r.height > 0; })()")


class FaultTest(unittest.TestCase):
    """A missing or broken program file, or a page opened as a file, is named in the overlay with
    what to do, without an uncaught error, and a click starts nothing."""

    def test_faults_name_the_file_and_what_to_do(self):
        cases = [
            ("tarvel.js missing", lambda f: f.remove("tarvel.js"), "tarvel.js is missing"),
            ("tarvel.wasm missing", lambda f: f.remove("tarvel.wasm"), "tarvel.wasm: 404"),
            ("tarvel.wasm broken", lambda f: f.write("tarvel.wasm", b"\0asm garbage" * 100),
             "tarvel.wasm is broken"),
        ]
        for what, change, says in cases:
            with self.subTest(what):
                folder = Folder()
                try:
                    change(folder)
                    with visit(folder.url()) as page:
                        self.assertEqual(page.wait_for("window.tarvel && tarvel.state === "
                                                       "'failed' && tarvel.state", 30), "failed")
                        status = page.evaluate(STATUS)
                        self.assertIn(says, status)
                        self.assertIn("into this folder and reload", status)
                        page.click(300, 300)
                        page.key("Enter", "Enter", 13)
                        time.sleep(0.5)
                        self.assertEqual(page.evaluate("tarvel.state"), "failed")
                        self.assertTrue(shown(page, "overlay-status"))
                        self.assertEqual(exceptions(page), [])
                finally:
                    folder.stop()

    def test_a_page_opened_as_a_file_says_to_serve_the_folder(self):
        with visit("file://" + os.path.join(fx.WEB_DIR, "index.html")) as page:
            self.assertEqual(page.wait_for("window.tarvel && tarvel.state", 30), "failed")
            self.assertIn("python3 -m http.server", page.evaluate(STATUS))
            self.assertIn("served over HTTP", page.evaluate(STATUS))
            self.assertTrue(shown(page, "overlay-status"))
            self.assertEqual(exceptions(page), [])


class TuneTest(unittest.TestCase):
    """Without its tune, or with a broken one, the show plays without music, as the native
    program does, with the program's own warning."""

    def test_missing_or_broken_tune_plays_without_music(self):
        for what, data in (("missing", None), ("broken", b"not music")):
            with self.subTest(what):
                folder = Folder()
                try:
                    if data is None:
                        folder.remove("msx2.s3m")
                    else:
                        folder.write("msx2.s3m", data)
                    with visit(folder.url("?headless&keys=3000:esc")) as page:
                        self.assertEqual(page.wait_for(ENDED, 60), "ended",
                                         page.evaluate("tarvel.errors"))
                        self.assertEqual(page.evaluate("tarvel.code"), 1)
                        errors = page.evaluate("tarvel.errors")
                finally:
                    folder.stop()
                warned = [e for e in errors if e.startswith("tarvel: music msx2.s3m: ")]
                self.assertEqual(len(warned), 1, errors)
                self.assertTrue(warned[0].endswith("; playing without music"), errors)
                if data is not None:
                    # The native program's own line for the same bytes.
                    run = tempfile.mkdtemp(dir=fx.work.name)
                    with open(os.path.join(run, "msx2.s3m"), "wb") as f:
                        f.write(data)
                    ran = subprocess.run([fx.NATIVE, "--headless", "--keys", "3000:esc"],
                                         cwd=run, capture_output=True, text=True, timeout=60)
                    self.assertEqual(warned[0], ran.stderr.splitlines()[0])


class BadAddressTest(unittest.TestCase):
    """A refused address shows the native program's line and what was typed, readable in the
    overlay, headless or not."""

    def test_refused_addresses_are_shown_with_what_was_typed(self):
        cases = [
            ("?speed=abc", ["--speed", "abc"]),
            ("?speed=-1", ["--speed", "-1"]),
            ("?speed=1e400", ["--speed", "1e400"]),
            ("?keys=garbage", ["--keys", "garbage"]),
            ("?headless&snapshot-at=-5", ["--headless", "--snapshot-at", "-5"]),
        ]
        for query, args in cases:
            with self.subTest(query):
                ran = subprocess.run([fx.NATIVE, *args], cwd=fx.work.name, capture_output=True,
                                     text=True, timeout=60)
                self.assertEqual(ran.returncode, 2)
                with PageRun(query) as page:
                    if "headless" not in query:
                        self.assertTrue(page.wait_for(READY, 60))
                        page.click(200, 200)
                    self.assertEqual(page.wait_for(ENDED, 60), "ended")
                    self.assertEqual(page.evaluate("tarvel.code"), 2)
                    self.assertEqual(page.evaluate(STATUS), ran.stderr.splitlines()[0])
                    self.assertTrue(shown(page, "overlay-status"))
                    self.assertTrue(shown(page, "overlay-detail"))
                    self.assertIn(query, page.evaluate(
                        "document.getElementById('overlay-detail').textContent"))
                    if query == "?speed=abc":
                        page.screenshot(fx.work_path("refused.png"))
                        if os.environ.get("TARVEL_SHOTS"):
                            page.screenshot(os.path.join(os.environ["TARVEL_SHOTS"],
                                                         "arrival-refused.png"))


class StartTest(unittest.TestCase):
    """Only a click, a tap, Enter or Space starts the show, once, with its sound, in a browser
    that allows sound only after a gesture."""

    @classmethod
    def setUpClass(cls):
        cls.browser = cdp.Browser(autoplay=False)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def sounding(self, page):
        return page.wait_for("tarvel.audio.callbacks >= 3", 10)

    def test_only_enter_space_click_or_tap_start_it_and_with_sound(self):
        others = [("Alt", "AltLeft", 18), ("Control", "ControlLeft", 17),
                  ("Shift", "ShiftLeft", 16), ("Escape", "Escape", 27), ("a", "KeyA", 65),
                  ("Tab", "Tab", 9), ("F5", "F5", 116)]
        for key, code, vk in [("Enter", "Enter", 13), (" ", "Space", 32), ("click", "", 0),
                              ("tap", "", 0)]:
            with self.subTest(key), visit(fx.server.url(), self.browser) as page:
                self.assertTrue(page.wait_for(READY, 60))
                self.assertEqual(page.evaluate("document.activeElement.id"), "overlay")
                for other in others:
                    page.key(*other)
                time.sleep(0.3)
                self.assertEqual(page.evaluate("tarvel.state"), "ready", "another key started it")
                if key == "click":
                    page.click(300, 300)
                elif key == "tap":
                    page.call("Emulation.setTouchEmulationEnabled", enabled=True)
                    for kind, points in (("touchStart", [{"x": 300, "y": 300}]),
                                         ("touchEnd", [])):
                        page.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)
                else:
                    page.key(key, code, vk)
                self.assertTrue(page.wait_for("tarvel.state === 'running'", 10))
                self.assertTrue(self.sounding(page), "started without sound")
                self.assertEqual(page.evaluate("tarvel.runs"), 1)

    def test_a_suspended_sound_comes_back_at_the_next_gesture(self):
        with visit(fx.server.url(), self.browser) as page:
            start_live(page)
            self.assertTrue(self.sounding(page))
            page.evaluate("TarvelSound.suspend()")
            time.sleep(0.5)
            before = page.evaluate("tarvel.audio.callbacks")
            time.sleep(0.5)
            self.assertEqual(page.evaluate("tarvel.audio.callbacks"), before)
            page.click(300, 300)
            self.assertTrue(page.wait_for(f"tarvel.audio.callbacks > {before} + 2", 10))

    def test_a_click_during_a_slow_load_is_kept_and_loading_shows_progress(self):
        folder = Folder(slow=True)
        size = os.path.getsize(os.path.join(fx.WEB_DIR, "tarvel.wasm"))
        try:
            with visit(folder.url(), self.browser) as page:
                self.assertTrue(page.wait_for("window.tarvel && tarvel.loaded > 0", 30))
                during = page.evaluate(
                    "({state: tarvel.state, loaded: tarvel.loaded, total: tarvel.total,"
                    " status: document.getElementById('overlay-status').textContent,"
                    " bar: document.getElementById('overlay-progress').value})")
                self.assertEqual(during["state"], "loading")
                self.assertEqual(during["total"], size)
                self.assertLess(during["loaded"], size)
                self.assertGreater(during["bar"], 0)
                self.assertIn(" of %.1f MB" % (size / 1048576), during["status"])
                page.click(300, 300)
                self.assertEqual(page.evaluate("tarvel.state"), "loading")
                self.assertIn("as soon as", page.evaluate(STATUS))
                self.assertTrue(page.wait_for("tarvel.state === 'running'", 60))
                self.assertTrue(self.sounding(page), "started without sound")
        finally:
            folder.stop()

    def test_a_double_click_starts_once_and_stays_out_of_full_screen(self):
        with visit(fx.server.url(), self.browser) as page:
            self.assertTrue(page.wait_for(READY, 60))
            for n in (1, 2):
                for kind in ("mousePressed", "mouseReleased"):
                    page.call("Input.dispatchMouseEvent", type=kind, x=300, y=300,
                              button="left", clickCount=n)
            time.sleep(1)
            self.assertEqual(page.evaluate("tarvel.runs"), 1)
            self.assertEqual(page.evaluate("tarvel.state"), "running")
            self.assertFalse(page.evaluate("!!document.fullscreenElement"))


class FiguresTest(unittest.TestCase):
    """window.tarvel's figures: drift true at any speed, each run's own values, the trace's blob
    URL released when the next run starts."""

    def test_drift_at_a_hundred_times_speed(self):
        with PageRun("?speed=100") as page:
            start_live(page)
            self.assertTrue(page.wait_for("tarvel.stats.reachedMs > 60000", 30))
            s = page.evaluate("tarvel.stats")
        self.assertLessEqual(abs(s["driftMs"]), 40, s)

    def test_a_new_run_starts_from_nothing(self):
        with PageRun("?headless&trace&keys=3000:esc") as page:
            self.assertEqual(page.wait_for(ENDED, 60), "ended")
            url = page.evaluate("document.getElementById('trace-link').href")
            self.assertTrue(page.evaluate(f"fetch('{url}').then(r => r.ok)"))
            # Read in the turn that starts the run: a headless run ends soon after.
            fresh = page.evaluate("document.getElementById('again').click(),"
                                  " ({code: tarvel.code, text: tarvel.text,"
                                  " link: document.getElementById('trace-link').hidden})")
            self.assertEqual(fresh, {"code": None, "text": "", "link": True})
            self.assertFalse(page.evaluate(f"fetch('{url}').then(r => r.ok, () => false)"),
                             "the last run's trace is still held")
            self.assertEqual(page.wait_for(f"tarvel.runs === 2 && ({ENDED})", 60), "ended")


# The contrast of an element's text against what lies under it (WCAG's ratio), composited over
# the page's black.
CONTRAST = """(function (id) {
  var el = typeof id === "string" ? document.querySelector(id) : id;
  function rgba(c) { var m = c.match(/[\\d.]+/g).map(Number); return m.length > 3 ? m : m.concat(1); }
  function over(top, under) {
    var a = top[3];
    return [0, 1, 2].map(function (i) { return top[i] * a + under[i] * (1 - a); }).concat(1);
  }
  function lum(c) {
    var v = c.slice(0, 3).map(function (x) { x /= 255;
      return x <= 0.03928 ? x / 12.92 : Math.pow((x + 0.055) / 1.055, 2.4); });
    return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
  }
  var layers = [];
  for (var e = el; e; e = e.parentElement) layers.push(rgba(getComputedStyle(e).backgroundColor));
  var bg = [0, 0, 0, 1];
  for (var i = layers.length - 1; i >= 0; --i) bg = over(layers[i], bg);
  var fg = over(rgba(getComputedStyle(el).color), bg);
  var a = lum(fg), b = lum(bg);
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
})"""


class SmallThingsTest(unittest.TestCase):
    """An ordinary visit: no warning, error or missing file; the icon, the description and the
    preview for link previews, an installable web app, names for the picture and the text
    screen, a focusable overlay, and readable text."""

    def test_an_ordinary_visit(self):
        folder = Folder()
        try:
            with visit(folder.url()) as page:
                start_live(page)
                time.sleep(3)
                page.key("Escape", "Escape", 27)
                self.assertEqual(page.wait_for(ENDED, 60), "ended")
                page.wait_for("navigator.serviceWorker.controller", 10)
                installable = page.call("Page.getInstallabilityErrors")["installabilityErrors"]
                said = complaints(page)
                head = page.evaluate(
                    "(function () { function c(s) { var e = document.querySelector(s);"
                    " return e && (e.content || e.href); } return {"
                    " icon: c('link[rel=icon]'), manifest: c('link[rel=manifest]'),"
                    " description: c('meta[name=description]'), title: c('meta[property=\"og:title\"]'),"
                    " ogDescription: c('meta[property=\"og:description\"]'),"
                    " image: c('meta[property=\"og:image\"]')}; })()")
                pngs = page.evaluate(
                    "Promise.all(['%s', '%s'].map(u => fetch(u).then(r => r.blob())"
                    ".then(createImageBitmap).then(b => [b.width, b.height])))"
                    % (head["icon"], urllib.parse.urljoin(page.evaluate("location.href"),
                                                         head["image"])))
                manifest = page.evaluate(f"fetch('{head['manifest']}').then(r => r.json())")
                names = page.evaluate(
                    "({canvas: document.getElementById('screen').getAttribute('aria-label'),"
                    " live: document.getElementById('text-screen').getAttribute('aria-live'),"
                    " text: document.getElementById('text-screen').textContent})")
                ended = [page.evaluate(f"{CONTRAST}('{s}')") for s in ("#again",)]
        finally:
            folder.stop()
        # The sound's ScriptProcessorNode warns of its deprecation: kept (README, the sound).
        self.assertEqual([c for c in said if "ScriptProcessorNode" not in c], [])
        self.assertTrue(head["description"] and head["ogDescription"] and head["title"], head)
        self.assertEqual(pngs, [[32, 32], [640, 480]])
        self.assertEqual(manifest["display"], "fullscreen")
        self.assertEqual(manifest["background_color"], "#000000")
        self.assertEqual(sorted(i["sizes"] for i in manifest["icons"]), ["192x192", "512x512"])
        self.assertEqual(installable, [])
        self.assertTrue(names["canvas"])
        self.assertEqual(names["live"], "polite")
        self.assertIn("You are morons", names["text"])
        self.assertGreaterEqual(min(ended), 4.5)

    def test_the_overlay_is_readable_and_focusable(self):
        with PageRun("") as page:
            self.assertTrue(page.wait_for(READY, 60))
            overlay = page.evaluate(
                "({focused: document.activeElement.id,"
                " tabindex: document.getElementById('overlay').getAttribute('tabindex'),"
                " role: document.getElementById('overlay').getAttribute('role')})")
            texts = page.evaluate(
                "Array.from(document.querySelectorAll('#overlay h1, #overlay p, #overlay label'))"
                f".filter(e => !e.hidden).map(e => [e.id || e.tagName, {CONTRAST}(e)])")
        self.assertEqual(overlay, {"focused": "overlay", "tabindex": "0", "role": "dialog"})
        low = [t for t in texts if t[1] < 4.5]
        self.assertEqual(low, [], texts)

    def test_taps_not_keys_on_a_touch_screen(self):
        with PageRun("") as page:
            self.assertTrue(page.wait_for(READY, 60))
            page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            page.call("Emulation.setEmitTouchEventsForMouse", enabled=True)
            page.call("Page.reload")
            time.sleep(0.5)
            self.assertTrue(page.wait_for(READY, 60))
            text = page.evaluate("document.getElementById('overlay').innerText")
        self.assertIn("tap", text.lower())
        self.assertNotIn("F11", text)
        self.assertNotIn("ESC", text)
        self.assertIn("The show contains flashing that may affect photosensitive viewers.", text)


class SnapshotTest(unittest.TestCase):
    """Many snapshot times: duplicates merged (natively one file each too), pictures the same as
    the native ones, each picture encoded once, and no read-back warning."""

    def test_many_times_with_duplicates(self):
        times = list(range(95000, 95200, 2)) * 2 + [1000, 1000]
        listed = ",".join(map(str, times))
        snaps = fx.work_path("many")
        self.assertEqual(native("--snapshot-at", listed, "--snapshot-dir", snaps), 0)
        written = [n for n in os.listdir(snaps) if n.startswith("at-")]
        self.assertEqual(len(written), len(set(times)))
        with visit(fx.server.url(f"?headless&snapshot-at={listed}")) as page:
            self.assertEqual(page.wait_for(ENDED, 120), "ended")
            taken = page.evaluate("tarvel.snapshotsDone()")
            kinds = page.evaluate("(function () { var s = tarvel.snapshots, seen = new Set();"
                                  " for (var t in s) { if (!(s[t] instanceof Blob)) return null;"
                                  " seen.add(s[t]); } return seen.size; })()")
            first = page.evaluate("tarvel.snapshotRgb(95000)")
            said = complaints(page)
        self.assertEqual(sorted(map(int, taken)), sorted(set(times)))
        # The figure moves only now and then: far fewer pictures than times.
        self.assertLess(kinds, len(set(times)) // 2)
        self.assertGreater(kinds, 1)
        self.assertTrue(base64.b64decode(first) == png_rgb(os.path.join(snaps, "at-95000.png")))
        self.assertEqual([c for c in said if "willReadFrequently" in c], [])


class OfflineTest(unittest.TestCase):
    """A page visited once plays again with its server gone."""

    def test_plays_again_without_the_server(self):
        folder = Folder()
        url = folder.url()
        try:
            with visit(url) as page:
                self.assertTrue(page.wait_for(READY, 60))
                self.assertTrue(page.wait_for(
                    "navigator.serviceWorker.controller && navigator.serviceWorker.ready"
                    ".then(r => r.active && r.active.state === 'activated')", 20),
                    "no service worker took control")
                version = page.evaluate("caches.keys()")
                kept = page.evaluate("caches.keys().then(n => caches.open(n[0]))"
                                     ".then(c => c.keys())"
                                     ".then(k => k.map(r => new URL(r.url).pathname.slice(1)))")
                folder.stop()
                folder = None
                page.call("Page.reload")
                time.sleep(0.5)
                start_live(page)
                self.assertTrue(page.wait_for("tarvel.stats.showMs > 2000", 20))
                self.assertTrue(page.evaluate("tarvel.audio.callbacks > 0"))
                self.assertEqual(page.evaluate("tarvel.errors"), [])
        finally:
            if folder:
                folder.stop()
        self.assertEqual(len(version), 1)
        self.assertRegex(version[0], r"^tarvel-[0-9a-f]{16}$")
        # Every file of the folder, whatever the page comes to load.
        files = set(os.listdir(fx.WEB_DIR)) - {"service_worker.js"}
        self.assertEqual(set(kept) & files, files)
