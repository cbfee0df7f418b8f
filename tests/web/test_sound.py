"""The page's sound: an AudioWorklet fed with blocks taken from the program, never a
ScriptProcessorNode; the show's music reaches it while the show runs, plays out to the player's
fade and stops at the end; nothing about the sound in the console."""

import re
import time
import unittest

from page_fixture import ENDED, PageRun, start_live

# Counts the nodes the page makes, by wrapping the browser's own constructors: installed once
# the page is ready, before the click that makes the context.
COUNT_NODES = r"""
(function () {
  var made = window.nodesMade = { worklet: 0, scriptProcessor: 0 };
  var Worklet = window.AudioWorkletNode;
  window.AudioWorkletNode = function (c, name, o) {
    made.worklet++;
    return new Worklet(c, name, o);
  };
  window.AudioWorkletNode.prototype = Worklet.prototype;
  var create = BaseAudioContext.prototype.createScriptProcessor;
  BaseAudioContext.prototype.createScriptProcessor = function () {
    made.scriptProcessor++;
    return create.apply(this, arguments);
  };
  window.ScriptProcessorNode = function () {
    made.scriptProcessor++;
    throw new TypeError("no ScriptProcessorNode here");
  };
})();
"""

AUDIO_WORDS = re.compile(r"audio|sound|worklet|ScriptProcessor", re.I)


def listen(page):
    for domain in ("Runtime", "Log", "Audits"):
        page.call(f"{domain}.enable")


def audio_complaints(page):
    """The console's warnings and errors, and the browser's issues, that speak of the sound."""
    page.evaluate("0")  # reads the events that came meanwhile
    said = []
    for e in page.events:
        method, p = e.get("method"), e.get("params", {})
        if method == "Runtime.consoleAPICalled" and p["type"] in ("warning", "error", "assert"):
            said.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p["args"]))
        elif method == "Log.entryAdded" and p["entry"]["level"] in ("warning", "error"):
            said.append(p["entry"]["text"])
        elif method == "Runtime.exceptionThrown":
            said.append(str(p["exceptionDetails"]))
        elif method == "Audits.issueAdded":
            said.append(str(p["issue"]))
    return [s for s in said if AUDIO_WORDS.search(s)]


def start_counted(page):
    assert page.wait_for("window.tarvel && tarvel.state === 'ready'", 60), "the page never loaded"
    page.evaluate(COUNT_NODES)
    listen(page)
    start_live(page)


class WorkletTest(unittest.TestCase):
    def test_worklet_plays_the_show_and_its_fade_then_stops(self):
        with PageRun("?speed=60") as page:
            start_counted(page)
            self.assertTrue(page.wait_for("tarvel.audio.nonSilent > 48000 / 4", 20),
                            page.evaluate("tarvel.audio"))
            self.assertEqual(page.wait_for(ENDED, 60), "ended")
            # The queue, about 85 ms, plays out after the end.
            self.assertTrue(page.wait_for("tarvel.audio.played === tarvel.audio.frames", 5),
                            page.evaluate("tarvel.audio"))
            time.sleep(0.3)
            audio = page.evaluate("tarvel.audio")
            made = page.evaluate("nodesMade")
            complaints = audio_complaints(page)
        self.assertEqual(made, {"worklet": 1, "scriptProcessor": 0})
        self.assertTrue(audio["opened"], audio)
        # Every frame taken from the program was played, none twice, and nothing after the end.
        self.assertEqual(audio["played"], audio["frames"], audio)
        self.assertEqual(audio["callbacksAfterEnd"], 0, audio)
        self.assertEqual(audio["nonSilentAfterEnd"], 0, audio)
        self.assertTrue(audio["lastEndedSilent"], audio)
        self.assertEqual(complaints, [])

    def test_real_speed_without_underruns_or_complaints(self):
        with PageRun("") as page:
            start_counted(page)
            time.sleep(20)
            audio = page.evaluate("tarvel.audio")
            complaints = audio_complaints(page)
        self.assertGreater(audio["nonSilent"], 48000 * 10, audio)
        # What the worklet reported played runs behind what was taken by no more than the
        # queue (8,192 frames) and the frames between two reports (8,192).
        self.assertLessEqual(audio["frames"] - audio["played"], 2 * 8192, audio)
        self.assertEqual(audio["underruns"], 0, audio)
        self.assertEqual(complaints, [])


if __name__ == "__main__":
    unittest.main()
