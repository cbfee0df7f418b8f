// The page's sound on the audio thread: plays the blocks of stereo that web/sound.js takes from
// the program and posts here (each its left channel, then its right), in order, and silence
// when none is left.
// Every REPORT frames it tells the page what it played, so that the page keeps the queue topped
// up; once told the show has closed its sound, it plays out what it holds (the player's fade
// ends it) and stops.
"use strict";

var REPORT = 8192;  // frames between reports: 171 ms at 48 kHz
var LOW = 2048;     // fewer frames queued than this are reported within 1,024 frames

class TarvelSoundProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];      // { samples: Float32Array, loud: frames not silent, during }, oldest first
    this.head = 0;        // the first frame of queue[0] not yet played
    this.queued = 0;      // frames queued, not yet played
    this.fed = false;     // a block has come: from here on a short quantum is an underrun
    this.closing = false;
    this.played = 0;      // frames of the program's sound played
    this.loud = 0;        // of them not silent, in blocks taken while the show ran (counted
    this.loudAfter = 0;   // when a block has played), and in blocks taken after it had ended
    this.underruns = 0;   // render quanta that ran short while the show fed the queue
    this.lastSilent = false;
    this.sinceReport = REPORT;  // report at once: the page starts feeding at the first report
    this.port.onmessage = (e) => {
      var m = e.data;
      if (m.samples) {
        this.queue.push(m);
        this.queued += m.samples.length >> 1;
        this.fed = true;
      } else if (m.close) {
        this.closing = true;
      }
    };
  }

  process(inputs, outputs) {
    var left = outputs[0][0], right = outputs[0][1];
    var n = left.length, i = 0;
    while (i < n && this.queue.length > 0) {
      var block = this.queue[0], s = block.samples, frames = s.length >> 1;
      var take = Math.min(n - i, frames - this.head);
      left.set(s.subarray(this.head, this.head + take), i);
      right.set(s.subarray(frames + this.head, frames + this.head + take), i);
      this.head += take;
      i += take;
      this.queued -= take;
      if (this.head === frames) {
        if (block.during) this.loud += block.loud; else this.loudAfter += block.loud;
        this.queue.shift();
        this.head = 0;
      }
    }
    if (i > 0) this.lastSilent = left[i - 1] === 0 && right[i - 1] === 0;
    left.fill(0, i);
    right.fill(0, i);
    this.played += i;
    if (i < n && this.fed && !this.closing) ++this.underruns;
    var drained = this.closing && this.queue.length === 0;
    this.sinceReport += n;
    // Between reports the page counts on the context's time: a short queue is reported early.
    var low = this.queued < LOW && this.sinceReport >= 1024;
    if (this.sinceReport >= REPORT || low || drained) {
      this.sinceReport = 0;
      this.port.postMessage({ played: this.played, queued: this.queued, loud: this.loud,
                              loudAfter: this.loudAfter, underruns: this.underruns,
                              lastSilent: this.lastSilent, drained: drained,
                              at: currentTime + n / sampleRate });
    }
    return !drained;
  }
}

registerProcessor("tarvel-sound", TarvelSoundProcessor);
