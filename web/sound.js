// The page's sound: WebAudio pulling from the program's player (tarvel_pull_audio) on the page's
// own thread. The context is made and resumed inside the click or key that starts the show:
// browsers allow sound only there.
"use strict";

var TarvelSound = (function () {
  var FRAMES = 4096;
  var context = null;
  var processor = null;

  // Made or resumed for a run that starts now; false (and why in errors) without sound.
  function begin(errors) {
    try {
      if (!context) context = new AudioContext({ sampleRate: 48000 });
      context.resume();
      return true;
    } catch (e) {
      errors.push("no sound: " + e);
      context = null;
      return false;
    }
  }

  // Starts pulling from program; stats counts what played (running() tells whether the show
  // still runs). False when there is no context.
  function open(program, stats, running) {
    if (!context || !program) return false;
    var buffer = program._malloc(FRAMES * 8);
    processor = context.createScriptProcessor(FRAMES, 0, 2);
    processor.onaudioprocess = function (e) {
      var out = e.outputBuffer;
      var n = out.length;
      program._tarvel_pull_audio(buffer, n);
      var samples = program.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + 2 * n);
      var l = out.getChannelData(0), r = out.getChannelData(1);
      var loud = 0;
      for (var i = 0; i < n; ++i) {
        l[i] = samples[2 * i];
        r[i] = samples[2 * i + 1];
        if (l[i] !== 0 || r[i] !== 0) ++loud;
      }
      var a = stats();
      a.callbacks++;
      a.lastEndedSilent = n > 0 && l[n - 1] === 0 && r[n - 1] === 0;
      a.frames += n;
      if (running()) {
        a.nonSilent += loud;
      } else {
        a.callbacksAfterEnd++;
        a.nonSilentAfterEnd += loud;
      }
    };
    processor.connect(context.destination);
    stats().opened = true;
    return true;
  }

  function close() {
    if (!processor) return;
    processor.onaudioprocess = null;
    processor.disconnect();
    processor = null;
  }

  function suspend() { if (context) context.suspend(); }
  function resume() { if (context) context.resume(); }

  return { begin: begin, open: open, close: close, suspend: suspend, resume: resume };
})();
