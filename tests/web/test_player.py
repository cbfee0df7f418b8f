"""The page's player on the window's core: a seek lands on the exact picture, ?t= starts where
--start does, the window's keys are the page's, a link to the moment shows that moment again, and
stopping the show is the show's ESC. Run by tests/web/run_tests.py."""

import base64
import os
import time
import unittest

from page_fixture import ENDED, PageRun, native, png_rgb, read_trace, start_live
import page_fixture as fx

CANVAS = ("(function () { var b = TarvelScreen.read(), s = '';"
          " for (var i = 0; i < b.length; i += 0x8000)"
          " s += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000)); return btoa(s); })()")


def canvas(page):
    return base64.b64decode(page.evaluate(CANVAS))


def act(page, name, amount=0):
    page.evaluate(f"TarvelPlayer.act({name!r}, {amount})")


def paused_at(page, ms, timeout=10):
    """Waits until the player stands paused at ms and a frame has gone by since."""
    ok = page.wait_for(f"TarvelPlayer.state.paused && TarvelPlayer.state.showMs === {ms}",
                       timeout)
    page.evaluate("new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))")
    return ok


def differs(got, want):
    if got == want:
        return None
    first = next(i for i in range(min(len(got), len(want))) if got[i] != want[i]) // 3
    return f"differs first at x={first % 640} y={first // 640}"


class PlayerTest(unittest.TestCase):

    def test_a_seek_lands_on_the_exact_picture(self):
        # --display frame is the rule of the native snapshots (each state of the screen whole):
        # the page is asked for it too, so that the picture after a seek is the one of its time.
        chapters_ms = [21090, 60000, 120000, 200000]
        times = [t + 1234 for t in chapters_ms]
        snaps = fx.work_path("seek-snaps")
        listed = ",".join(map(str, times))
        self.assertEqual(native("--snapshot-at", listed, "--snapshot-dir", snaps), 0)
        with PageRun("?display=frame") as page:
            start_live(page)
            act(page, "playPause")
            for t in times:
                act(page, "seekTo", t)
                self.assertTrue(paused_at(page, t), f"no pause at {t} ms after the seek")
                want = png_rgb(os.path.join(snaps, f"at-{t}.png"))
                problem = differs(canvas(page), want)
                self.assertIsNone(problem, f"after a seek to {t} ms the canvas {problem}")

    def test_t_of_each_chapter_is_the_native_start(self):
        with PageRun("?headless") as page:
            page.wait_for("window.tarvel && tarvel.state !== 'loading'", 60)
        names = ["titles", "day0", "day1", "day2", "day3", "day4", "day5", "day6", "day7",
                 "dayx", "greetings"]
        for name in names:
            with self.subTest(chapter=name):
                self.assertEqual(native("--trace", f"start-{name}.tsv", "--start", name), 0)
                want = read_trace(fx.work_path(f"start-{name}.tsv"))
                with PageRun(f"?headless&trace&t={name}") as page:
                    self.assertEqual(page.wait_for(ENDED, 120), "ended",
                                     page.evaluate("tarvel.errors"))
                    got = page.evaluate("tarvel.trace")
                self.assertTrue(got == want, f"?t={name} differs from --start {name}")

    def test_bad_addresses_give_the_native_error(self):
        for query, line in [("?t=1:60", "tarvel: --start: not a show time"),
                            ("?t=day1&end=day0", "tarvel: --end must come after --start")]:
            with self.subTest(query=query), PageRun(query) as page:
                self.assertTrue(page.wait_for("window.tarvel && tarvel.state === 'ready'", 60))
                page.click(200, 200)
                self.assertEqual(page.wait_for(ENDED, 20), "ended")
                self.assertEqual(page.evaluate("tarvel.code"), 2)
                self.assertTrue(page.evaluate("document.getElementById('overlay-status')"
                                              ".textContent").startswith(line))

    def test_the_windows_keys_are_the_players(self):
        with PageRun("") as page:
            start_live(page)
            self.assertTrue(page.wait_for("TarvelPlayer.state.showMs > 500", 10))
            self.assertTrue(page.wait_for("tarvel.audio.nonSilent > 0", 5), "no sound at all")
            self.assertEqual(len(page.evaluate("TarvelPlayer.chapters")), 11)
            self.assertIn("F, F11, Alt+Enter",
                          [line["keys"] for line in page.evaluate("TarvelPlayer.helpLines")])
            page.key(" ", "Space", 32)
            self.assertTrue(page.wait_for("TarvelPlayer.state.paused", 5))
            stood = page.evaluate("TarvelPlayer.state.showMs")
            time.sleep(0.3)  # the sound's buffers under way play out
            heard = page.evaluate("tarvel.audio.nonSilent")
            time.sleep(0.4)
            self.assertEqual(page.evaluate("TarvelPlayer.state.showMs"), stood)
            self.assertEqual(page.evaluate("tarvel.audio.nonSilent"), heard, "sound while paused")
            page.key("ArrowRight", "ArrowRight", 39)
            self.assertTrue(paused_at(page, int(stood) + 5000), "Right: 5 s on, still paused")
            page.key("PageDown", "PageDown", 34)
            self.assertTrue(paused_at(page, 21090), "PageDown: the next chapter's start")
            self.assertEqual(page.evaluate("TarvelPlayer.state.chapter"), 1)
            page.key("[", "BracketLeft", 219)
            self.assertTrue(page.wait_for("TarvelPlayer.state.speed === 0.75", 5))
            page.key("]", "BracketRight", 221)
            page.key("]", "BracketRight", 221)
            self.assertTrue(page.wait_for("TarvelPlayer.state.speed === 1.25", 5))
            page.key("m", "KeyM", 77)
            self.assertTrue(page.wait_for("TarvelPlayer.state.muted", 5))
            page.key("k", "KeyK", 75)
            self.assertTrue(page.wait_for("!TarvelPlayer.state.paused", 5))
            self.assertTrue(page.wait_for("TarvelPlayer.state.showMs > 21590", 5))
            time.sleep(0.3)
            heard = page.evaluate("tarvel.audio.nonSilent")
            time.sleep(0.4)
            self.assertEqual(page.evaluate("tarvel.audio.nonSilent"), heard, "sound while muted")
            page.key("k", "KeyK", 75)
            self.assertTrue(page.wait_for("TarvelPlayer.state.paused", 5))
            page.key("F1", "F1", 112)
            self.assertTrue(page.wait_for("TarvelPlayer.state.help", 5))
            page.key("k", "KeyK", 75)
            self.assertTrue(page.wait_for("!TarvelPlayer.state.paused", 5))
            self.assertFalse(page.evaluate("TarvelPlayer.state.help"))
            # None of them reached the show.
            self.assertEqual(page.evaluate("tarvel.typed.length"), 0)

    def test_a_link_to_the_moment_shows_it_again(self):
        with PageRun("") as page:
            start_live(page)
            self.assertTrue(page.wait_for("TarvelPlayer.state.showMs > 1000", 10))
            act(page, "seekTo", 95000)
            self.assertTrue(page.wait_for("TarvelPlayer.state.showMs >= 95300", 10))
            act(page, "playPause")
            for _ in range(3):
                act(page, "step", 1)
            page.wait_for("TarvelPlayer.state.paused", 5)
            time.sleep(0.3)
            shown = canvas(page)
            link = page.evaluate("TarvelPlayer.linkTime()")
        self.assertRegex(link, r"^1:3[5-9](\.\d{1,3})?$")
        # The opened link's first picture, before the show moves on from it.
        with PageRun(f"?t={link}") as page:
            page.wait_for("window.tarvel && tarvel.state === 'ready'", 60)
            page.evaluate("(function () { var put = TarvelScreen.put; TarvelScreen.put ="
                          " function (rgba) { put(rgba); if (!window.firstShown) window.firstShown"
                          f" = {CANVAS}; }}; }})()")
            start_live(page)
            self.assertTrue(page.wait_for("window.firstShown", 10))
            first = base64.b64decode(page.evaluate("window.firstShown"))
        problem = differs(first, shown)
        self.assertIsNone(problem, f"the link ?t={link} {problem}")

    def test_a_snapshot_time_played_through_again_after_a_seek_back_is_taken_again(self):
        with PageRun("?snapshot-at=1500") as page:
            start_live(page)
            self.assertTrue(page.wait_for("!!tarvel.snapshots[1500]", 10))
            page.evaluate("delete tarvel.snapshots[1500]")
            act(page, "seekTo", 500)
            self.assertTrue(page.wait_for("TarvelPlayer.state.showMs > 1700", 10))
            self.assertTrue(page.evaluate("!!tarvel.snapshots[1500]"),
                            "the second pass took no snapshot")

    def test_stop_show_is_the_shows_esc(self):
        with PageRun("") as page:
            start_live(page)
            self.assertTrue(page.wait_for("TarvelPlayer.state.showMs > 1000", 10))
            page.evaluate("TarvelPlayer.stopShow()")
            self.assertEqual(page.wait_for(ENDED, 20), "ended")
            self.assertEqual(page.evaluate("tarvel.code"), 1)
            self.assertIn("ESC ?  You are morons !!!", page.evaluate("tarvel.text"))
            self.assertFalse(page.evaluate("TarvelPlayer.state.running"))

    def test_end_stops_the_run_there_as_the_native_end(self):
        self.assertEqual(native("--trace", "clip.tsv", "--start", "dayx", "--end", "3:01.5"), 0)
        want = read_trace(fx.work_path("clip.tsv"))
        with PageRun("?headless&trace&t=dayx&end=3:01.5") as page:
            self.assertEqual(page.wait_for(ENDED, 60), "ended")
            self.assertEqual(page.evaluate("tarvel.code"), 0)
            got = page.evaluate("tarvel.trace")
        self.assertTrue(got == want, "?end= differs from --end")


if __name__ == "__main__":
    unittest.main()
