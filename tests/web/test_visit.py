"""A whole visit as a viewer makes it: the page opened, the show started with a click, 30 s at
real speed, then a seek to each chapter; nothing on the console but what the show says."""

import time
import unittest

from page_fixture import PageRun, complaints, start_live


# The page keeps the ScriptProcessorNode and the browser's one line about it: an AudioWorklet
# plays as well but costs the page's process some 3 % of a core more (bench/README.md).
KEPT = "The ScriptProcessorNode is deprecated."


class VisitTest(unittest.TestCase):
    def test_thirty_seconds_and_a_seek_per_chapter_say_nothing_on_the_console(self):
        with PageRun("") as page:
            page.call("Runtime.enable")
            page.call("Log.enable")
            start_live(page)
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                page.evaluate("tarvel.state")  # the events arrive with the answers
                time.sleep(0.5)
            chapters = page.evaluate("TarvelPlayer.chapters.map(c => c.startMs)")
            self.assertEqual(len(chapters), 11)
            for start in chapters:
                page.evaluate(f"TarvelPlayer.act('seekTo', {start})")
                landed = page.wait_for(f"TarvelPlayer.state.showMs >= {start} &&"
                                       f" TarvelPlayer.state.showMs < {start} + 2000", 10,
                                       poll=0.05)
                self.assertTrue(landed, f"the seek to {start} ms did not land")
            self.assertEqual(page.evaluate("tarvel.state"), "running")
            self.assertEqual([c for c in complaints(page) if KEPT not in c], [])
