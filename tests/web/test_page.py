"""The page in headless Chromium against the native program: the same trace, the same pictures,
ESC at a check, sound from the player, and real-time pacing. Run by tests/web/run_tests.py."""

import base64
import os
import subprocess
import time
import unittest

from page_fixture import ENDED, PageRun, native, png_rgb, read_trace, start_live, trace_rows
import page_fixture as fx


class HeadlessRunTest(unittest.TestCase):
    """The virtual clock in the browser gives exactly the native run."""

    def test_whole_show_trace_is_the_native_trace(self):
        self.assertEqual(native("--trace", "native.tsv"), 0)
        expected = read_trace(fx.work_path("native.tsv"))
        rows = trace_rows(expected)
        self.assertEqual(sum(int(r[2]) for r in rows if r[1] == "delay"), 255725)
        with PageRun("?headless&trace") as page:
            self.assertEqual(page.wait_for(ENDED, 180), "ended", page.evaluate("tarvel.errors"))
            self.assertEqual(page.evaluate("tarvel.code"), 0)
            self.assertEqual(page.evaluate("tarvel.text").strip(), "Bye, bye !")
            self.assertFalse(page.evaluate("document.getElementById('text-screen').hidden"))
            self.assertFalse(page.evaluate("document.getElementById('again').offsetParent === null"))
            got = page.evaluate("tarvel.trace")
        self.assertEqual(len(got), len(expected))
        self.assertTrue(got == expected, "the page's trace differs from the native one")

    def test_canvas_at_three_times_equals_native_snapshots(self):
        self.assertEqual(native("--trace", "times.tsv"), 0)
        rows = trace_rows(read_trace(fx.work_path("times.tsv")))
        delays = [r for r in rows if r[1] == "delay"]
        flash = next(r for r in delays if r[3] == "PlayTitles" and r[2] == "10")
        day = [r for r in delays if r[3] == "PlayDay3"]
        greetings = [r for r in delays if r[3] == "PlayGreetings"]
        times = [flash[0] + 5, day[len(day) // 2][0], greetings[len(greetings) // 2][0]]
        listed = ",".join(map(str, times))
        snaps = fx.work_path("snaps")
        self.assertEqual(native("--snapshot-at", listed, "--snapshot-dir", snaps), 0)
        with PageRun(f"?headless&snapshot-at={listed}") as page:
            self.assertEqual(page.wait_for(ENDED, 180), "ended")
            taken = page.evaluate("tarvel.snapshotsDone()")
            shots = {t: page.evaluate(f"tarvel.snapshotRgb({t})") for t in times}
        pictures = []
        for t in times:
            self.assertIn(str(t), taken, f"no snapshot at {t} ms")
            got = base64.b64decode(shots[t])
            want = png_rgb(os.path.join(snaps, f"at-{t}.png"))
            self.assertEqual(len(got), len(want))
            if got != want:
                first = next(i for i in range(len(got)) if got[i] != want[i]) // 3
                self.fail(f"at {t} ms the canvas differs first at x={first % 640} "
                          f"y={first // 640}")
            pictures.append(got)
        # Three different screens: the flash one flat colour, the day and the greetings drawn.
        self.assertEqual(len(set(pictures)), 3)
        for p in pictures[1:]:
            self.assertGreater(len(set(p[i:i + 3] for i in range(0, len(p), 3 * 97))), 1)


class AddressTest(unittest.TestCase):
    """The address holds the native program's options; the page refuses what the program refuses,
    with the same line, shown in the overlay."""

    def refused(self, query, live):
        with PageRun(query) as page:
            if live:  # refused at the click that starts the show, so never seen running
                self.assertTrue(page.wait_for("window.tarvel && tarvel.state === 'ready'", 60))
                page.click(200, 200)
            self.assertEqual(page.wait_for(ENDED, 60), "ended", page.evaluate("tarvel.errors"))
            self.assertEqual(page.evaluate("tarvel.code"), 2)
            self.assertFalse(page.evaluate("document.getElementById('overlay').hidden"))
            return page.evaluate("document.getElementById('overlay-status').textContent")

    def test_refused_options_show_the_native_programs_line(self):
        cases = [
            ("?headless&speed=2", False, ["--headless", "--speed", "2"]),
            ("?speed=0x10", True, ["--speed", "0x10"]),
        ]
        for query, live, args in cases:
            ran = subprocess.run([fx.NATIVE, *args], cwd=fx.work.name, capture_output=True,
                                 text=True, timeout=60)
            self.assertEqual(ran.returncode, 2, query)
            line = ran.stderr.splitlines()[0]
            self.assertEqual(self.refused(query, live), line, query)


class EscapeTest(unittest.TestCase):
    """ESC before a check ends the show at that check with the escape message."""

    MESSAGE = "ESC ?  You are morons !!!"

    def test_scheduled_escape_matches_native(self):
        self.assertEqual(native("--trace", "plain.tsv"), 0)
        rows = trace_rows(read_trace(fx.work_path("plain.tsv")))
        checks = [r[0] for r in rows if r[1] == "check"]
        t = checks[2] - 1
        self.assertEqual(native("--trace", "esc.tsv", "--keys", f"{t}:esc"), 1)
        expected = read_trace(fx.work_path("esc.tsv"))
        with PageRun(f"?headless&trace&keys={t}:esc") as page:
            self.assertEqual(page.wait_for(ENDED, 120), "ended")
            self.assertEqual(page.evaluate("tarvel.code"), 1)
            self.assertIn(self.MESSAGE, page.evaluate("tarvel.text"))
            self.assertIn(self.MESSAGE, page.evaluate(
                "document.getElementById('text-screen').textContent"))
            got = page.evaluate("tarvel.trace")
            # Played again on the same page: a fresh run, the same again.
            x, y = page.evaluate("(function () { var r = document.getElementById('again')"
                                 ".getBoundingClientRect(); return [r.x + r.width / 2, "
                                 "r.y + r.height / 2]; })()")
            page.click(x, y)
            self.assertEqual(page.wait_for(f"tarvel.runs === 2 && ({ENDED})", 120), "ended")
            again = page.evaluate("tarvel.trace")
        self.assertTrue(got == expected, "the page's ESC trace differs from the native one")
        self.assertTrue(again == expected, "playing again gave another trace")
        last_check = [r for r in trace_rows(got) if r[1] == "check"][-1]
        self.assertEqual((last_check[0], last_check[2]), (checks[2], "27"))

    def test_typed_escape_is_read_by_the_next_check(self):
        with PageRun("?speed=10&trace") as page:
            start_live(page)
            self.assertTrue(page.wait_for("tarvel.stats.showMs > 3000", 30))
            before = page.evaluate("tarvel.stats.showMs")
            page.key("Escape", "Escape", 27)
            self.assertEqual(page.wait_for(ENDED, 120), "ended")
            self.assertEqual(page.evaluate("tarvel.code"), 1)
            self.assertIn(self.MESSAGE, page.evaluate("tarvel.text"))
            arrived = page.evaluate("tarvel.keysAtShowMs")
            rows = trace_rows(page.evaluate("tarvel.trace"))
        self.assertEqual([(k["code"], k["scan"]) for k in arrived], [(27, 0)])
        at = arrived[0]["showMs"]
        # Counted at the show time it was typed, not when the show next looked.
        self.assertGreaterEqual(at, before)
        self.assertLess(at, before + 1000)
        checks = [r for r in rows if r[1] == "check"]
        first_after = next(r for r in checks if r[0] >= at)
        self.assertEqual(first_after[2], "27")
        self.assertEqual(checks[-1], first_after)
        self.assertTrue(all(r[2] == "-" for r in checks[:-1]))


class SoundTest(unittest.TestCase):
    """The resident player sounds through WebAudio from the start and is silent after the end."""

    def test_music_plays_and_stops_with_the_show(self):
        with PageRun("?speed=60") as page:
            start_live(page)
            self.assertTrue(page.wait_for("tarvel.audio.callbacks >= 3", 20),
                            "the audio callback never ran")
            self.assertTrue(page.evaluate("tarvel.audio.opened"))
            self.assertGreater(page.evaluate("tarvel.audio.nonSilent"), 48000 // 4)
            self.assertEqual(page.wait_for(ENDED, 60), "ended")
            self.assertEqual(page.evaluate("tarvel.text").strip(), "Bye, bye !")
            time.sleep(0.5)
            audio = page.evaluate("tarvel.audio")
        self.assertEqual(audio["nonSilentAfterEnd"], 0)
        self.assertEqual(audio["callbacksAfterEnd"], 0)
        # The player's stop reached the device before it closed: its last block fades to silence.
        self.assertTrue(audio["lastEndedSilent"], audio)


class RealTimeTest(unittest.TestCase):
    """At real speed the show keeps to the wall clock and shows every refresh or the next."""

    def test_twenty_seconds_at_real_speed(self):
        with PageRun("") as page:
            start_live(page)
            time.sleep(20)
            s = page.evaluate("tarvel.stats")
        self.assertGreater(s["reachedWallMs"], 15000, s)
        # Every wait ends at the first frame after its deadline, late by less than a frame.
        self.assertLessEqual(abs(s["reachedWallMs"] - s["reachedMs"]), 40, s)
        self.assertLessEqual(abs(s["driftMs"]), 0.001 * s["reachedWallMs"], s)
        self.assertEqual(s["reanchors"], 0, s)
        self.assertGreater(s["frames"], 20 * 50, s)
        self.assertLessEqual(s["maxRefreshGap"], 2, s)


class HiddenPageTest(unittest.TestCase):
    """A hidden page pauses the show; once visible it goes on where it stood, without drift."""

    def test_show_pauses_while_another_tab_is_in_front(self):
        with PageRun("") as page:
            start_live(page)
            time.sleep(2)
            other = fx.browser.open("about:blank")
            try:
                other.call("Page.bringToFront")
                self.assertTrue(page.wait_for("document.hidden", 5), "the page never went hidden")
                standing = page.evaluate("tarvel.stats.showMs")
                time.sleep(2)
                self.assertEqual(page.evaluate("tarvel.stats.showMs"), standing,
                                 "show time went on while the page was hidden")
                page.call("Page.bringToFront")
            finally:
                fx.browser.close_page(other)
            self.assertTrue(page.wait_for("!document.hidden", 5))
            time.sleep(2)
            s = page.evaluate("tarvel.stats")
            since_start = page.evaluate("performance.now() - tarvel.startedAt")
        self.assertEqual(s["pauses"], 1, s)
        self.assertGreater(s["hiddenMs"], 1900, s)
        self.assertEqual(s["reanchors"], 0, s)
        # The refresh shown goes on from the one that stood, and the clock holds.
        self.assertLessEqual(s["maxRefreshGap"], 2, s)
        self.assertLessEqual(abs(s["wallMs"] - s["showMs"]), 0.001 * s["wallMs"] + 1, s)
        # Show time is the time the page was visible since the start (less the start-up).
        self.assertLess(abs(since_start - s["hiddenMs"] - s["showMs"]), 400, (since_start, s))


class FlashWarningTest(unittest.TestCase):
    """The start overlay warns of the show's flashing and offers to reduce them: the choice goes
    to the program as --reduce-flashes, is remembered across a reload, and starts checked when
    the visitor's system asks for reduced motion."""

    WARNING = "The show contains flashing that may affect photosensitive viewers."

    def overlay(self, page):
        assert page.wait_for("window.tarvel && tarvel.state === 'ready'", 60), "never loaded"
        return page.evaluate(
            "({shown: !document.getElementById('overlay').hidden,"
            " warning: document.getElementById('flash-warning').textContent,"
            " checked: document.getElementById('reduce-flashes').checked,"
            " label: document.getElementById('reduce-choice').textContent.trim()})")

    def test_the_warning_and_its_choice_go_through_the_show_and_stay(self):
        with PageRun("") as page:
            self.overlay(page)
            page.evaluate("localStorage.clear()")
            page.call("Page.reload")
            time.sleep(0.5)
            o = self.overlay(page)
            self.assertEqual(o, {"shown": True, "warning": self.WARNING, "checked": False,
                                 "label": "reduce flashes"})
            box = page.evaluate(
                "(function () { var r = document.getElementById('reduce-flashes')"
                ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            page.click(box[0], box[1])
            self.assertTrue(page.evaluate("document.getElementById('reduce-flashes').checked"))
            self.assertEqual(page.evaluate("tarvel.state"), "ready", "ticking started the show")
            page.screenshot(fx.work_path("overlay.png"))
            if os.environ.get("TARVEL_KEEP_SCREENSHOT"):
                page.screenshot(os.environ["TARVEL_KEEP_SCREENSHOT"])
            page.call("Page.reload")
            time.sleep(0.5)
            self.assertTrue(self.overlay(page)["checked"], "the choice was not remembered")
            start_live(page)
            time.sleep(1)
            self.assertEqual(page.evaluate("tarvel.address"), "?reduce-flashes")
            self.assertEqual(page.evaluate("tarvel.errors"), [])
            self.assertEqual(page.evaluate("tarvel.state"), "running")
            page.evaluate("localStorage.clear()")

    def test_reduced_motion_starts_it_checked(self):
        with PageRun("") as page:
            self.overlay(page)
            page.evaluate("localStorage.clear()")
            page.call("Emulation.setEmulatedMedia",
                      features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
            page.call("Page.reload")
            time.sleep(0.5)
            self.assertTrue(self.overlay(page)["checked"])
            page.call("Emulation.setEmulatedMedia",
                      features=[{"name": "prefers-reduced-motion", "value": "no-preference"}])
            page.call("Page.reload")
            time.sleep(0.5)
            self.assertFalse(self.overlay(page)["checked"])
