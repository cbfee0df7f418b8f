"""The control bar, its touch gestures, the key help and the media session, in headless Chromium.
Run by tests/web/run_tests.py.

Most tests drive the bar against a show that the test itself reports through TarvelPlayer (the
start overlay put away, no program running), and read what the bar asked of the show with
TarvelPlayer.takeRequest(): so they hold whatever the program does. One test runs the real show."""

import json
import time
import unittest
from contextlib import contextmanager

from page_fixture import PageRun, start_live

LENGTH = 255725
CHAPTERS = [("titles", 0, "Titles"), ("day0", 21090, "Day 0"), ("day1", 34920, "Day 1"),
            ("day2", 53319, "Day 2"), ("day3", 68429, "Day 3"), ("day4", 84786, "Day 4"),
            ("day5", 112495, "Day 5"), ("day6", 141318, "Day 6"), ("day7", 157427, "Day 7"),
            ("dayx", 178719, "Day X"), ("greetings", 199176, "Greetings")]
TABLE = [{"name": n, "startMs": s, "label": l,
          "endMs": CHAPTERS[i + 1][1] if i + 1 < len(CHAPTERS) else LENGTH}
         for i, (n, s, l) in enumerate(CHAPTERS)]
SHOWN = "document.getElementById('bar').classList.contains('shown')"


def report(page, **fields):
    page.evaluate(f"TarvelPlayer.update({json.dumps(fields)}), 0")


@contextmanager
def reported_show(query="", width=1366, height=768, touch=False, before_load=None, **fields):
    """A page whose show is as the test reports it: running at 1:10 in Day 3 unless told."""
    with PageRun(query) as page:
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=touch)
        if touch:
            page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if before_load:
            page.call("Page.enable")
            page.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
            page.evaluate("window.beforeReload = 1")
            page.call("Page.reload")
            assert page.wait_for("!window.beforeReload && document.readyState === 'complete'", 30)
        assert page.wait_for("window.tarvel && tarvel.state === 'ready'", 60), "no page"
        # As the start does: the overlay goes and the focus to the stage.
        page.evaluate("document.getElementById('overlay').hidden = true;"
                      " document.getElementById('stage').focus()")
        page.evaluate(f"TarvelPlayer.setChapters({json.dumps(TABLE)}), 0")
        state = dict(running=True, lengthMs=LENGTH, showMs=70000, chapter=4, paused=False,
                     speed=1, volume=80, muted=False)
        state.update(fields)
        report(page, **state)
        yield page


def requests(page):
    """What the bar asked of the show since the last look, as (name, amount)."""
    got = page.evaluate("(function () { var out = [], r;"
                        " while ((r = TarvelPlayer.takeRequest())) out.push([r.name, r.amount]);"
                        " return out; })()")
    return [tuple(r) for r in got]


def box(page, selector):
    return page.evaluate(f"(function (r) {{ return [r.left, r.top, r.width, r.height]; }})"
                         f"(document.querySelector({json.dumps(selector)})"
                         ".getBoundingClientRect())")


def move(page, x, y):
    page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)


def click_on(page, selector, fx=0.5):
    """A real mouse click at a fraction of the element's width, after moving there."""
    x, y, w, h = box(page, selector)
    move(page, x + w * fx, y + h / 2)
    page.click(x + w * fx, y + h / 2)


def press(page, key, code, vk, text=""):
    """A key as the keyboard gives it, with its character (Enter and Space activate buttons)."""
    page.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key,
              code=code, windowsVirtualKeyCode=vk, text=text)
    page.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
              windowsVirtualKeyCode=vk)


def tab(page):
    press(page, "Tab", "Tab", 9)
    return page.evaluate("document.activeElement.id || document.activeElement.textContent")


def tap(page, x, y):
    for kind, points in (("touchStart", [{"x": x, "y": y}]), ("touchEnd", [])):
        page.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)


class ShowingTest(unittest.TestCase):
    def test_shows_on_movement_and_hides_after_two_seconds_of_stillness(self):
        with reported_show() as page:
            move(page, 300, 300)
            self.assertTrue(page.evaluate(SHOWN))
            time.sleep(1.4)
            self.assertTrue(page.evaluate(SHOWN), "hidden before 2 s")
            self.assertTrue(page.wait_for(f"!{SHOWN}", 1.5), "still shown after 2 s")
            # Focus in the bar shows it and keeps it; so does the pointer over it.
            self.assertEqual(tab(page), "bar-seek")
            self.assertTrue(page.evaluate(SHOWN))
            time.sleep(2.5)
            self.assertTrue(page.evaluate(SHOWN), "hidden with focus in it")
            page.evaluate("document.activeElement.blur()")
            x, y, w, h = box(page, "#bar-time")
            move(page, x + 2, y + 2)
            time.sleep(2.5)
            self.assertTrue(page.evaluate(SHOWN), "hidden under the pointer")
            move(page, 300, 100)
            self.assertTrue(page.wait_for(f"!{SHOWN}", 3))
            # Paused, it stays; a show not running has no bar.
            report(page, paused=True)
            time.sleep(2.5)
            self.assertTrue(page.evaluate(SHOWN), "hidden while paused")
            report(page, running=False)
            self.assertTrue(page.evaluate("document.getElementById('bar').hidden"))


class ControlsTest(unittest.TestCase):
    def test_each_control_queues_its_request(self):
        cases = [
            (["#bar-play"], [("playPause", 0)]),
            (["#bar-mute"], [("mute", 0)]),
            (["#bar-chapter", "#bar-chapters button:nth-child(7)"], [("seekTo", 112495)]),
            (["#bar-speed", "#bar-speeds button:nth-child(7)"], [("setSpeed", 2)]),
            (["#bar-speed", "#bar-speeds button:nth-child(1)"], [("setSpeed", 0.25)]),
        ]
        with reported_show() as page:
            for clicks, want in cases:
                for selector in clicks:
                    click_on(page, selector)
                self.assertEqual(requests(page), want, clicks)
            # The menus closed again when chosen from.
            self.assertTrue(page.evaluate("document.getElementById('bar-chapters').hidden &&"
                                          " document.getElementById('bar-speeds').hidden"))
            # The timeline: a click seeks where it was; a drag seeks once, where it ends.
            for fraction in (0.25, 0.8):
                click_on(page, "#bar-track", fraction)
                (name, ms), = requests(page)
                self.assertEqual(name, "seekTo")
                self.assertAlmostEqual(ms / LENGTH, fraction, delta=0.003)
            x, y, w, h = box(page, "#bar-track")
            page.call("Input.dispatchMouseEvent", type="mousePressed", x=x + w * 0.1,
                      y=y + h / 2, button="left", clickCount=1)
            for f in (0.2, 0.3, 0.5):
                page.call("Input.dispatchMouseEvent", type="mouseMoved", x=x + w * f,
                          y=y + h / 2, button="left", buttons=1)
            self.assertEqual(requests(page), [])
            page.call("Input.dispatchMouseEvent", type="mouseReleased", x=x + w * 0.5,
                      y=y + h / 2, button="left", clickCount=1)
            (name, ms), = requests(page)
            self.assertAlmostEqual(ms / LENGTH, 0.5, delta=0.003)
            # Stop the show is the show's own ESC.
            page.evaluate("window.stops = 0; TarvelPlayer.stopShow = function () { stops++; }")
            click_on(page, "#bar-stop")
            self.assertEqual(page.evaluate("stops"), 1)
            # Full screen, the button that was in the corner.
            click_on(page, "#fullscreen")
            self.assertTrue(page.wait_for("!!document.fullscreenElement", 3))
            # The button follows at the change's event, which comes after the element.
            self.assertTrue(page.wait_for(
                "document.getElementById('fullscreen').getAttribute('aria-label')"
                ".startsWith('Leave')", 3))
            click_on(page, "#fullscreen")
            self.assertTrue(page.wait_for("!document.fullscreenElement", 3))
            self.assertEqual(requests(page), [])

    def test_keyboard_reaches_and_works_every_control(self):
        with reported_show() as page:
            order = [tab(page) for _ in range(9)]
            self.assertEqual(order, ["bar-seek", "bar-play", "bar-mute", "bar-volume",
                                     "bar-chapter", "bar-speed", "bar-link", "bar-stop",
                                     "fullscreen"])
            cases = [
                ("bar-play", ("Enter", "Enter", 13, "\r"), [("playPause", 0)]),
                ("bar-mute", (" ", "Space", 32, " "), [("mute", 0)]),
                ("bar-volume", ("ArrowLeft", "ArrowLeft", 37, ""), [("setVolume", 70)]),
                ("bar-seek", ("ArrowRight", "ArrowRight", 39, ""), [("seekTo", 75000)]),
                ("bar-seek", ("Home", "Home", 36, ""), [("seekTo", 0)]),
            ]
            for target, key, want in cases:
                page.evaluate(f"document.getElementById('{target}').focus()")
                press(page, *key)
                self.assertEqual(requests(page), want, (target, key))
            # A menu by keyboard: Enter opens it on the current item, arrows move, Enter takes.
            page.evaluate("document.getElementById('bar-chapter').focus()")
            press(page, "Enter", "Enter", 13, "\r")
            self.assertEqual(page.evaluate("document.activeElement.firstChild.textContent"),
                             "Day 3")
            press(page, "ArrowDown", "ArrowDown", 40)
            press(page, "Enter", "Enter", 13, "\r")
            self.assertEqual(requests(page), [("seekTo", 84786)])
            self.assertEqual(page.evaluate("document.activeElement.id"), "bar-chapter")
            # The timeline speaks its time and chapter.
            report(page, showMs=113600)
            self.assertEqual(page.evaluate(
                "document.getElementById('bar-seek').getAttribute('aria-valuetext')"),
                "1:53, Day 5")
            self.assertEqual(page.evaluate("document.getElementById('bar-time').textContent"),
                             "1:53 / 4:15")

    def test_keys_on_a_control_are_not_the_shows(self):
        with PageRun("") as page:
            start_live(page)
            page.evaluate(f"TarvelPlayer.setChapters({json.dumps(TABLE)}), 0")
            report(page, running=True, lengthMs=LENGTH)
            page.evaluate("window.clicks = 0; document.getElementById('bar-mute')"
                          ".addEventListener('click', function () { clicks++; });"
                          "document.getElementById('bar-mute').focus()")
            typed = page.evaluate("tarvel.typed.length")
            press(page, "Enter", "Enter", 13, "\r")
            press(page, " ", "Space", 32, " ")
            page.evaluate("document.getElementById('bar-volume').focus()")
            press(page, "ArrowLeft", "ArrowLeft", 37)
            self.assertEqual(page.evaluate("clicks"), 2)
            self.assertEqual(page.evaluate("tarvel.typed.length"), typed)
            # Any other key is still the show's, and Space on a slider presses nothing.
            press(page, "x", "KeyX", 88, "x")
            page.evaluate("document.getElementById('bar-seek').focus()")
            press(page, " ", "Space", 32, " ")
            self.assertEqual(page.evaluate("tarvel.typed.length"), typed + 2)

    def test_chapter_marks_lie_at_their_start_on_the_timeline(self):
        for width in (1366, 390):
            with reported_show(width=width, height=844 if width < 500 else 768) as page:
                x, _, w, _ = box(page, "#bar-track")
                got = page.evaluate("Array.prototype.map.call(document.querySelectorAll("
                                    "'.bar-mark'), function (m) {"
                                    " var r = m.getBoundingClientRect();"
                                    " return [r.left + r.width / 2, m.dataset.label]; })")
                self.assertEqual([g[1] for g in got], [c[2] for c in CHAPTERS])
                for (centre, label), (_, start, _) in zip(got, CHAPTERS):
                    self.assertAlmostEqual(centre - x, w * start / LENGTH, delta=1, msg=label)

    def test_copy_a_link_to_this_moment(self):
        catch = ("window.copied = []; navigator.clipboard.writeText = function (t) {"
                 " copied.push(t); return Promise.resolve(); };")
        with reported_show("?speed=2&reduce-flashes&t=5") as page:
            page.evaluate(catch)
            click_on(page, "#bar-link")
            self.assertTrue(page.wait_for("copied.length === 1", 2))
            link = page.evaluate("copied[0]")
            self.assertTrue(link.endswith("/index.html?speed=2&reduce-flashes&t=70000"), link)
            self.assertFalse(page.evaluate("document.getElementById('bar-toast').hidden"))
            # The program's own exact moment where it gives one.
            page.evaluate("TarvelPlayer.linkTime = function () { return '1:10.017'; }")
            click_on(page, "#bar-link")
            self.assertTrue(page.wait_for("copied.length === 2", 2))
            self.assertTrue(page.evaluate("copied[1]").endswith("&t=1:10.017"))
            # Refused by the browser: the old way of copying, and still a word on the page.
            page.evaluate("navigator.clipboard.writeText = function () {"
                          " return Promise.reject(new Error('no')); };"
                          "document.getElementById('bar-toast').hidden = true")
            click_on(page, "#bar-link")
            self.assertTrue(page.wait_for("!document.getElementById('bar-toast').hidden", 2))

    def test_key_help_lists_the_lines_while_asked(self):
        with reported_show() as page:
            page.evaluate("TarvelPlayer.helpLines = [{keys: 'Space, K', does: 'pause'},"
                          " {keys: 'J / L', does: 'back / on 10 s'}]")
            self.assertTrue(page.evaluate("document.getElementById('key-help').hidden"))
            report(page, help=True)
            self.assertEqual(page.evaluate("document.getElementById('key-help-list').innerText"),
                             "Space, K\npause\nJ / L\nback / on 10 s")
            self.assertFalse(page.evaluate("document.getElementById('key-help').hidden"))
            report(page, help=False)
            self.assertTrue(page.evaluate("document.getElementById('key-help').hidden"))


class ThumbnailTest(unittest.TestCase):
    HOVER = "(function () { var p = document.getElementById('bar-preview');" \
            " return !p.hidden && p.innerText.replace(/\\s+/g, ' ').trim(); })()"

    def test_hover_shows_the_moment_and_the_latest_thumbnail(self):
        # The first request answers late, with the wrong picture: the latest wins.
        stub = ("window.TarvelThumbnails = { asked: [], request: function (ms) {"
                " var n = this.asked.push(ms); var c = document.createElement('canvas');"
                " c.width = 640; c.height = 480; var g = c.getContext('2d');"
                " g.fillStyle = n === 1 ? '#00f' : '#f00'; g.fillRect(0, 0, 640, 480);"
                " return new Promise(function (done) {"
                " setTimeout(function () { done({ ms: ms, image: c }); }, n === 1 ? 300 : 10);"
                " }); } };")
        with reported_show() as page:
            page.evaluate("window.TarvelThumbnails = undefined")  # a page without them
            x, y, w, h = box(page, "#bar-track")
            move(page, x + w * 0.10, y + h / 2)
            self.assertEqual(page.wait_for(self.HOVER, 2), "0:25 Day 0")
            self.assertFalse(page.evaluate("document.getElementById('bar-preview-image')"
                                           ".offsetParent !== null"),
                             "a picture box without pictures")
            move(page, x + w * 0.5, y - 40)
            self.assertTrue(page.wait_for(
                "document.getElementById('bar-preview').hidden", 2), "left over after the pointer")
            page.evaluate(stub)
            move(page, x + w * 0.10, y + h / 2)
            move(page, x + w * 0.50, y + h / 2)
            self.assertEqual(page.wait_for(self.HOVER, 2), "2:07 Day 5")
            time.sleep(0.5)
            asked = page.evaluate("TarvelThumbnails.asked")
            self.assertEqual(len(asked), 2)
            self.assertAlmostEqual(asked[1] / LENGTH, 0.5, delta=0.003)
            pixel = page.evaluate("Array.from(document.getElementById('bar-preview-image')"
                                  ".getContext('2d').getImageData(80, 60, 1, 1).data)")
            self.assertEqual(pixel, [255, 0, 0, 255])
            # Above the pointer, inside the bar's width.
            px, py, pw, ph = box(page, "#bar-preview")
            bx, _, bw, _ = box(page, "#bar")
            self.assertLess(py + ph, y)
            self.assertAlmostEqual(px + pw / 2, x + w * 0.5, delta=2)
            self.assertTrue(bx <= px and px + pw <= bx + bw)


class TouchTest(unittest.TestCase):
    def test_tap_pauses_and_double_tap_at_a_side_seeks(self):
        cases = [((0.5,), [("playPause", 0)]),
                 ((0.15, 0.15), [("seekBy", -10000)]),
                 ((0.85, 0.85), [("seekBy", 10000)]),
                 ((0.85, 0.85, 0.85), [("seekBy", 10000), ("seekBy", 10000)]),
                 ((0.15, 0.85), [("playPause", 0)])]
        with reported_show(width=390, height=844, touch=True) as page:
            x, y, w, h = box(page, "#stage")  # the picture, or all of it that is seen
            for taps, want in cases:
                for f in taps:
                    tap(page, x + w * f, y + h * 0.3)
                    time.sleep(0.08)
                self.assertTrue(page.evaluate(SHOWN), taps)
                time.sleep(0.5)  # past the double tap's window
                self.assertEqual(requests(page), want, taps)
            # No double click after two taps: it would toggle full screen.
            self.assertFalse(page.evaluate("!!document.fullscreenElement"))
            # Before a run (the start overlay's taps) the picture's taps are nobody's.
            report(page, running=False)
            tap(page, x + w / 2, y + h / 2)
            time.sleep(0.5)
            self.assertEqual(requests(page), [])
            self.assertFalse(page.evaluate(SHOWN))


def luminance(rgb):
    def lin(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = rgb
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def over(layers, under):
    """Background colours [r, g, b, alpha], innermost first, laid over a colour below them."""
    out = under
    for r, g, b, a in reversed(layers):
        out = tuple(c * a + u * (1 - a) for c, u in zip((r, g, b), out))
    return out


class AccessibilityTest(unittest.TestCase):
    # Every control's colour and accent, and the backgrounds from it up to the page.
    COLOURS = """(function () {
      function rgba(s) { var m = s.match(/[\\d.]+/g); if (!m) return null;
        return [+m[0], +m[1], +m[2], m.length > 3 ? +m[3] : 1]; }
      var out = [];
      document.querySelectorAll('#bar button, #bar input, #bar-time').forEach(function (el) {
        if (el.offsetParent === null) return;
        var layers = [];  // up to the bar, which lies over the picture
        for (var e = el; e && e.id !== 'stage'; e = e.parentElement) {
          var b = rgba(getComputedStyle(e).backgroundColor);
          if (b && b[3] > 0) layers.push(b);
        }
        var st = getComputedStyle(el);
        var name = el.getAttribute('aria-label') || el.textContent.trim() ||
                   (el.labels && el.labels[0] && el.labels[0].textContent);
        out.push({ id: el.id || el.textContent, name: name, tag: el.tagName,
                   colour: el.tagName === 'INPUT' ? null : rgba(st.color),
                   accent: el.tagName === 'INPUT' ?
                     rgba(el.id === 'bar-seek' ? getComputedStyle(
                       document.getElementById('bar-played')).backgroundColor :
                       st.accentColor) : null,
                   layers: layers, outline: rgba(st.outlineColor) });
      });
      return out; })()"""

    def test_every_control_is_named_and_clear_over_any_picture(self):
        with reported_show() as page:
            move(page, 300, 300)
            page.evaluate("document.getElementById('bar-speed').click()")
            controls = page.evaluate(self.COLOURS)
            self.assertGreaterEqual(len(controls), 9 + 9)  # the bar's and the speeds' menu
            for c in controls:
                self.assertTrue(c["name"], f"{c['id']} has no name")
                self.assertIn(c["tag"], ("BUTTON", "INPUT", "SPAN"))
                # The picture behind may be anything: the worst of white and black.
                for picture in ((255, 255, 255), (0, 0, 0)):
                    back = over(c["layers"], picture)
                    for fg in (c["colour"], c["accent"]):
                        if fg:
                            self.assertGreaterEqual(contrast(fg[:3], back), 4.5,
                                                    f"{c['id']} over {picture}")
            # The focus ring is there, and clear.
            page.evaluate("document.getElementById('bar-play').blur()")
            tab(page)
            tab(page)
            ring = page.evaluate("(function (s) { return [s.outlineStyle, s.outlineWidth,"
                                 " s.outlineColor]; })(getComputedStyle(document.activeElement))")
            self.assertEqual(ring[0], "solid")
            self.assertEqual(ring[1], "3px")
            self.assertEqual(page.evaluate(
                "document.getElementById('bar-seek').type + ' ' +"
                " document.getElementById('bar-seek').getAttribute('aria-label')"),
                "range Show time")


class MediaSessionTest(unittest.TestCase):
    KEEP = ("window.mediaHandlers = {}; (function (s) { var set = s.setActionHandler.bind(s);"
            " s.setActionHandler = function (n, f) { mediaHandlers[n] = f; set(n, f); }; })"
            "(navigator.mediaSession);")

    def test_system_media_controls_reach_the_show(self):
        with reported_show(before_load=self.KEEP) as page:
            self.assertEqual(sorted(page.evaluate("Object.keys(mediaHandlers)")),
                             ["nexttrack", "pause", "play", "previoustrack", "seekbackward",
                              "seekforward", "seekto"])
            cases = [("pause", "{}", [("playPause", 0)]),
                     ("play", "{}", []),  # playing already
                     ("seekbackward", "{}", [("seekBy", -10000)]),
                     ("seekforward", "{seekOffset: 5}", [("seekBy", 5000)]),
                     ("seekto", "{seekTime: 61.5}", [("seekTo", 61500)]),
                     ("previoustrack", "{}", [("previousChapter", 0)]),
                     ("nexttrack", "{}", [("nextChapter", 0)])]
            for name, details, want in cases:
                page.evaluate(f"mediaHandlers.{name}({details}), 0")
                self.assertEqual(requests(page), want, name)
            self.assertEqual(page.evaluate(
                "[navigator.mediaSession.metadata.title, navigator.mediaSession.metadata.album,"
                " navigator.mediaSession.playbackState]"),
                ["Day 3", "Tarvel kesmorinda", "playing"])
            # The position only where the system's own reckoning would go wrong.
            page.evaluate("window.positions = []; navigator.mediaSession.setPositionState ="
                          " function (p) { positions.push(p); }")
            for i in range(1, 11):  # the show going on as the frames report it
                report(page, showMs=70000 + i * 17)
                time.sleep(0.017)
            self.assertEqual(page.evaluate("positions"), [])
            report(page, showMs=120000)  # a seek
            report(page, speed=2)
            self.assertEqual(page.evaluate("positions"), [
                {"duration": LENGTH / 1000, "position": 120, "playbackRate": 1},
                {"duration": LENGTH / 1000, "position": 120, "playbackRate": 2}])
            report(page, paused=True, chapter=6)
            page.evaluate("mediaHandlers.play({}), 0")
            self.assertEqual(requests(page), [("playPause", 0)])
            self.assertEqual(page.evaluate(
                "[navigator.mediaSession.metadata.title, navigator.mediaSession.playbackState]"),
                ["Day 5", "paused"])


def program_reports():
    """Whether the page's program reports its state to the bar (the player's link time)."""
    with PageRun("") as page:
        page.wait_for("window.TarvelPlayer", 30)
        return page.evaluate("typeof TarvelPlayer.linkTime === 'function'")


@unittest.skipUnless(program_reports(), "the program does not report its state to the page yet")
class RealShowTest(unittest.TestCase):
    def test_play_button_pauses_and_resumes_the_running_show(self):
        with PageRun("") as page:
            start_live(page)
            self.assertTrue(page.wait_for("TarvelPlayer.state.running && "
                                          "TarvelPlayer.state.showMs > 500", 10))
            move(page, 300, 300)
            click_on(page, "#bar-play")
            self.assertTrue(page.wait_for("TarvelPlayer.state.paused", 5))
            held = page.evaluate("TarvelPlayer.state.showMs")
            time.sleep(0.5)
            self.assertEqual(page.evaluate("TarvelPlayer.state.showMs"), held)
            click_on(page, "#bar-play")
            self.assertTrue(page.wait_for(f"!TarvelPlayer.state.paused && "
                                          f"TarvelPlayer.state.showMs > {held}", 5))
