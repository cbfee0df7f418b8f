// The thumbnails' worker: a second instance of the page's program (the same tarvel.js and
// tarvel.wasm), run headless on the virtual clock in a thread of its own, whose snapshot is a
// thumbnail. A job is a run with ?snapshot-at= its moments; each snapshot goes back downscaled
// as an ImageBitmap, and the run stops at the last rather than play on. Each run has a fresh
// instance of the program, made before the job comes.
//
//   in:  { id, times: [ms, ...] }   ascending
//   out: { id, ms, image }          the picture at ms, for each time the run reached (image
//                                   null: the same as the one before it in this job)
//        { id, done: true, runMs }  the job is over (after its last time, or the show ended first)
//        { error }                  the program could not be loaded
"use strict";

importScripts("tarvel.js");

var wasm = fetch("tarvel.wasm").then(function (r) {
  if (!r.ok) throw new Error("tarvel.wasm: " + r.status);
  return WebAssembly.compileStreaming(r);
});

// The thumbnail: the 640x480 picture averaged over 4x4 blocks, 160x120, rounded to nearest.
var SCALE = 4, W = 640, TW = 160, TH = 120;
var canvas = new OffscreenCanvas(TW, TH);
var context = canvas.getContext("2d");

function downscale(rgba) {
  var out = new Uint8ClampedArray(TW * TH * 4);
  var sums = new Uint32Array(TW * 3);
  for (var ty = 0, o = 0; ty < TH; ++ty) {
    sums.fill(0);
    for (var y = ty * SCALE; y < (ty + 1) * SCALE; ++y) {
      for (var x = 0, i = y * W * 4; x < W; ++x, i += 4) {
        var s = ((x / SCALE) | 0) * 3;
        sums[s] += rgba[i];
        sums[s + 1] += rgba[i + 1];
        sums[s + 2] += rgba[i + 2];
      }
    }
    for (var tx = 0; tx < TW; ++tx, o += 4) {
      out[o] = (sums[tx * 3] + 8) >> 4;
      out[o + 1] = (sums[tx * 3 + 1] + 8) >> 4;
      out[o + 2] = (sums[tx * 3 + 2] + 8) >> 4;
      out[o + 3] = 255;
    }
  }
  return out;
}

function equal(a, b) {
  for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

function toBitmap(small) {
  context.putImageData(new ImageData(small, TW, TH), 0, 0);
  return canvas.transferToImageBitmap();
}

// Thrown from the snapshot hook at the last time: it unwinds the program, whose instance is
// dropped, so no show time is spent past the moments asked for.
var STOP = { stop: true };

var rgba = new Uint8Array(640 * 480 * 4);
function toRgba(indices, palette) {
  for (var i = 0, o = 0; i < indices.length; ++i, o += 4) {
    var c = 4 * (indices[i] & 15);
    rgba[o] = palette[c];
    rgba[o + 1] = palette[c + 1];
    rgba[o + 2] = palette[c + 2];
    rgba[o + 3] = 255;
  }
  return rgba;
}

var channel = new MessageChannel();
var turns = [];
channel.port1.onmessage = function () { var f = turns.shift(); if (f) f(); };

var job = null;  // { id, last, previous, started, over } of the run in progress

function done() {
  if (job.over) return;
  job.over = true;
  postMessage({ id: job.id, done: true, runMs: performance.now() - job.started });
  next = instance();
}

function guarded(f) {
  try {
    f();
  } catch (e) {
    if (e !== STOP) throw e;
    done();
  }
}

var hooks = {
  later: function (ms, wake) {
    if (ms > 0) {
      setTimeout(function () { guarded(wake); }, ms);
    } else {
      turns.push(function () { guarded(wake); });
      channel.port2.postMessage(0);
    }
  },
  nextFrame: function (wake) { setTimeout(function () { guarded(wake); }, 16); },
  // The picture as palette indices and the 16 colours (4 bytes each, red, green, blue first).
  snapshot: function (showMs, indices, palette) {
    var small = downscale(toRgba(indices, palette));
    if (job.previous !== null && equal(small, job.previous)) {
      postMessage({ id: job.id, ms: showMs, image: null });
    } else {
      var image = toBitmap(small);
      postMessage({ id: job.id, ms: showMs, image: image }, [image]);
    }
    job.previous = small;
    if (showMs >= job.last) throw STOP;
  },
  present: function () {},
  takeKey: function () { return null; },
  frame: function () {},
  waitEnded: function () {},
  reanchored: function () {},
  keyArrived: function () {},
  hiddenMs: function () { return 0; },
  screen: function () {},
  audioOpen: function () { return false; },
  audioClose: function () {},
  ended: function () { done(); },
};

// A fresh instance of the program, ready for callMain. Without the tune in its files: the
// pictures and their times are the same without music (it only sounds), and loading it would
// cost a third of a short run.
function instance() {
  return wasm.then(function (module) {
    return createTarvel({
      noInitialRun: true,
      hooks: hooks,
      print: function () {},
      printErr: function () {},
      instantiateWasm: function (imports, ok) {
        WebAssembly.instantiate(module, imports).then(function (inst) { ok(inst); });
        return {};
      },
    });
  });
}

var next = instance();

onmessage = function (e) {
  var m = e.data;
  next.then(function (inst) {
    job = { id: m.id, last: m.times[m.times.length - 1], previous: null,
            started: performance.now(), over: false };
    guarded(function () { inst.callMain(["?headless&snapshot-at=" + m.times.join(",")]); });
  }).catch(function (err) {
    postMessage({ error: String(err) });
  });
};
