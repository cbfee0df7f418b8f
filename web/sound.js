// The page's sound: the page's thread takes blocks from the program's player
// (tarvel_pull_audio) and posts them to an AudioWorklet (web/sound_worklet.js), which plays them
// on the audio thread. At every animation frame, and at each of the worklet's rare reports of
// what it played, the page tops the queue up to TARGET frames ahead of the ear (the context's
// time tells what was played since the last report). Messages only, no SharedArrayBuffer: a plain
// static host serves the page. The context is made and resumed inside the click or key that
// starts the show: browsers allow sound only there; the worklet starts loading there too.
// Where the browser has no AudioWorklet (a page over plain HTTP from another host than this
// one is not a secure context) a ScriptProcessorNode pulls instead.
//
// tarvel.audio's figures for a run: callbacks and frames, the blocks and frames taken from the
// program (callbacksAfterEnd: taken after the show had ended); nonSilent and nonSilentAfterEnd,
// the frames played that were not silent, of blocks taken while the show ran and after;
// lastEndedSilent, whether the last frame played was silent (the player's fade has ended the
// sound); played, the frames the worklet played, by the context's time playedAt (s); underruns,
// its render quanta that ran short while the show fed it.
"use strict";

var TarvelSound = (function () {
  var RATE = 48000;
  var TARGET = 8192;    // frames queued ahead of the ear at most: 171 ms
  var MIN_TAKE = 4096;  // and at least TARGET - MIN_TAKE: 85 ms, as the old 4,096-frame buffer
  var context = null;
  var worklet = null;  // resolves to whether the worklet's module loaded
  var feed = null;     // the open run's sound
  var draining = 0;    // closed runs whose worklet still plays out its queue
  var suspendWhenDrained = false;

  // Made or resumed for a run that starts now; false (and why in errors) without sound.
  function begin(errors) {
    try {
      if (!context) {
        context = new AudioContext({ sampleRate: RATE });
        worklet = context.audioWorklet
          ? context.audioWorklet.addModule("sound_worklet.js").then(function () { return true; },
              function (e) { errors.push("sound without its worklet: " + e); return false; })
          : Promise.resolve(false);
      }
      suspendWhenDrained = false;
      context.resume();
      return true;
    } catch (e) {
      errors.push("no sound: " + e);
      context = null;
      return false;
    }
  }

  // One block from the program, counted in the run's figures: its left channel, then its right.
  function take(f, frames) {
    var p = f.program;
    p._tarvel_pull_audio(f.buffer, frames);
    var s = p.HEAPF32, at = f.buffer >> 2;
    var samples = new Float32Array(2 * frames), loud = 0;
    for (var i = 0; i < frames; ++i) {
      var l = s[at + 2 * i], r = s[at + 2 * i + 1];
      samples[i] = l;
      samples[frames + i] = r;
      if (l !== 0 || r !== 0) ++loud;
    }
    var a = f.audio;
    a.callbacks++;
    a.frames += frames;
    var during = f.running();
    if (!during) a.callbacksAfterEnd++;
    return { samples: samples, loud: loud, during: during };
  }

  // Tops the queue up to TARGET frames, in takes of at least MIN_TAKE: what the worklet has
  // played is its last report's figure and the context's time since.
  function topUp(f) {
    if (f.closed || !f.node) return;
    var played = f.played + Math.max(0, (context.currentTime - f.playedAt) * RATE);
    var need = TARGET - (f.taken - Math.min(played, f.taken));
    if (need < MIN_TAKE) return;
    need = Math.ceil(need / 128) * 128;
    var block = take(f, need);
    f.taken += need;
    f.node.port.postMessage(block, [block.samples.buffer]);
  }

  // At every animation frame while the run's sound is open (a hidden page has none, and its
  // context is suspended).
  function everyFrame(f) {
    if (f.closed) return;
    topUp(f);
    requestAnimationFrame(function () { everyFrame(f); });
  }

  function startWorklet(f) {
    var node = new AudioWorkletNode(context, "tarvel-sound",
                                    { numberOfInputs: 0, outputChannelCount: [2] });
    f.node = node;
    node.port.onmessage = function (e) {
      var m = e.data, a = f.audio;
      f.played = m.played;
      f.playedAt = m.at;
      a.played = m.played;
      a.playedAt = m.at;
      a.nonSilent = m.loud;
      a.nonSilentAfterEnd = m.loudAfter;
      a.underruns = m.underruns;
      if (m.played > 0) a.lastEndedSilent = m.lastSilent;
      if (m.drained) {
        node.port.onmessage = null;
        node.disconnect();
        if (--draining === 0 && suspendWhenDrained) context.suspend();
      } else {
        topUp(f);
      }
    };
    node.connect(context.destination);
    everyFrame(f);
  }

  function startScriptProcessor(f) {
    var node = context.createScriptProcessor(TARGET, 0, 2);
    f.node = node;
    node.onaudioprocess = function (e) {
      var out = e.outputBuffer, n = out.length;
      var block = take(f, n), s = block.samples;
      var l = out.getChannelData(0), r = out.getChannelData(1);
      l.set(s.subarray(0, n));
      r.set(s.subarray(n));
      var a = f.audio;
      a.played += n;
      if (block.during) a.nonSilent += block.loud; else a.nonSilentAfterEnd += block.loud;
      a.lastEndedSilent = n > 0 && l[n - 1] === 0 && r[n - 1] === 0;
    };
    node.connect(context.destination);
  }

  // Starts taking from program; stats() is the run's tarvel.audio, running() tells whether the
  // show still runs. False when there is no context.
  function open(program, stats, running) {
    if (!context || !program) return false;
    var f = (feed = { program: program, audio: stats(), running: running,
                      buffer: program._malloc(TARGET * 8),
                      taken: 0, played: 0, playedAt: 0, node: null, closed: false });
    f.audio.opened = true;
    f.audio.played = 0;
    f.audio.underruns = 0;
    // The first report of the worklet asks for the first blocks: the show has posted its start
    // to the player by then.
    worklet.then(function (ok) {
      if (f.closed) return;
      if (ok) startWorklet(f); else startScriptProcessor(f);
    });
    return true;
  }

  // The show has closed its sound: nothing more is taken. The worklet plays out its queue,
  // which ends with the player's fade, and then leaves the graph.
  function close() {
    var f = feed;
    if (!f) return;
    feed = null;
    f.closed = true;
    if (!f.node) return;
    if (f.node.port) {
      ++draining;
      f.node.port.postMessage({ close: true });
    } else {
      f.node.onaudioprocess = null;
      f.node.disconnect();
    }
  }

  // A suspend waits for the queues of closed runs to play out.
  function suspend() {
    if (!context) return;
    if (draining > 0) suspendWhenDrained = true; else context.suspend();
  }
  function resume() {
    if (!context) return;
    suspendWhenDrained = false;
    context.resume();
  }

  return { begin: begin, open: open, close: close, suspend: suspend, resume: resume };
})();
