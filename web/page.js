// The page: starts the show (at the first click or key, so that the music may sound), hands the
// program its options from the address, draws its pictures on the canvas, feeds WebAudio from
// its player, and shows the text screen when the show has ended.
//
// The address holds the program's options, ?speed=2 for --speed 2, and the program reads them
// as the native program reads its command line (app/options.cpp): ?headless (virtual clock, as
// fast as it goes; here also no overlay and no sound), ?trace (the trace, offered for download),
// ?snapshot-at=MS,... (the canvas read back at those show times), ?keys=T:KEY,..., ?speed=X and
// ?reduce-flashes (which the overlay's box adds).
// Options it refuses end the run at once with its one line of error, shown in the overlay.
// What a run did is in window.tarvel for whoever drives the page.
"use strict";

(function () {
  var params = new URLSearchParams(location.search);
  var headless = params.has("headless");
  var wantTrace = params.has("trace");

  var W = 640, H = 480;
  var BAD_START = 2;  // the exit code of options the program refuses
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("screen");
  var ctx = canvas.getContext("2d", { alpha: false });
  var source = document.createElement("canvas");  // the 640x480 picture before scaling
  source.width = W;
  source.height = H;
  var sourceCtx = source.getContext("2d", { alpha: false });
  var image = sourceCtx.createImageData(W, H);
  var textScreen = document.getElementById("text-screen");
  var overlay = document.getElementById("overlay");
  var overlayStatus = document.getElementById("overlay-status");
  // The overlay's "reduce flashes" (--reduce-flashes): remembered, and at first as the visitor's
  // system asks for motion (prefers-reduced-motion).
  var reduceBox = document.getElementById("reduce-flashes");
  var REDUCE_KEY = "tarvel.reduceFlashes";
  function storedChoice() {
    try { return localStorage.getItem(REDUCE_KEY); } catch (e) { return null; }
  }
  var stored = storedChoice();
  reduceBox.checked = stored !== null ? stored === "1"
    : !!(window.matchMedia && matchMedia("(prefers-reduced-motion: reduce)").matches);
  reduceBox.addEventListener("change", function () {
    try { localStorage.setItem(REDUCE_KEY, reduceBox.checked ? "1" : "0"); } catch (e) {}
  });
  // Choosing is not starting.
  document.getElementById("reduce-choice").addEventListener("click", function (e) {
    e.stopPropagation();
  });
  // The program's arguments: the address, with the overlay's choice added to it.
  function address() {
    var query = location.search;
    if (reduceBox.checked && !params.has("reduce-flashes"))
      query = (query ? query + "&" : "?") + "reduce-flashes";
    return query;
  }
  var ended = document.getElementById("ended");
  var traceLink = document.getElementById("trace-link");

  // What the pacing did: animation frames, pictures presented, the largest step between the
  // refreshes shown at two frames, the show and wall time of the latest wait that ended, pauses.
  function freshStats() {
    return { frames: 0, presents: 0, maxRefreshGap: 0, lastRefresh: -1, showMs: 0, wallMs: 0,
             reachedMs: 0, reachedWallMs: 0, driftMs: 0, reanchors: 0, pauses: 0, hiddenMs: 0,
             firstPresentAt: null };
  }
  function freshAudio() {
    return { callbacks: 0, frames: 0, nonSilent: 0, nonSilentAfterEnd: 0, callbacksAfterEnd: 0,
             opened: false, lastEndedSilent: false };
  }

  var state = (window.tarvel = {
    state: "loading", code: null, text: "", trace: null, snapshots: {}, errors: [],
    stats: freshStats(),
    audio: freshAudio(),
    typed: [],
    keysAtShowMs: [],
  });

  var wasmModule = null;  // compiled once, instantiated for every run
  var tune = null;        // the default music, written into every run's file system
  var instance = null;
  var audioCtx = null;
  var processor = null;
  var keyQueue = [];
  var textLines = [];
  var errorLines = [];  // what the program wrote to standard error in this run
  var running = false;
  var fitFill = false;
  // A hidden page pauses the show (web_machine.cpp) and its sound.
  var hiddenSince = null;
  var hiddenPending = 0;
  var recent = [];  // [wall, lateness] of waits that ended in the last second

  // Placement: display/placement.h through the program once one runs, whole factors before.
  function place(w, h, fill) {
    if (instance) {
      var out = instance._malloc(24);
      instance._tarvel_place(w, h, fill ? 1 : 0, out);
      var v = instance.HEAP32.subarray(out >> 2, (out >> 2) + 6);
      var p = { x: v[0], y: v[1], w: v[2], h: v[3], prescale: v[4], linear: v[5] !== 0 };
      instance._free(out);
      return p;
    }
    var k = Math.max(1, Math.floor(Math.min(w / W, h / H)));
    return { x: (w - W * k) >> 1, y: (h - H * k) >> 1, w: W * k, h: H * k, prescale: k,
             linear: false };
  }

  function isFullScreen() {
    return !!document.fullscreenElement ||
           (innerWidth === screen.width && innerHeight === screen.height);
  }

  function layout() {
    var dpr = window.devicePixelRatio || 1;
    fitFill = isFullScreen();
    document.body.classList.toggle("fullscreen", fitFill);
    var p = place(Math.round(stage.clientWidth * dpr), Math.round(stage.clientHeight * dpr),
                  fitFill);
    if (p.w <= 0 || p.h <= 0) return;
    if (canvas.width !== W * p.prescale) {
      canvas.width = W * p.prescale;
      canvas.height = H * p.prescale;
    }
    canvas.style.left = p.x / dpr + "px";
    canvas.style.top = p.y / dpr + "px";
    canvas.style.width = p.w / dpr + "px";
    canvas.style.height = p.h / dpr + "px";
    canvas.classList.toggle("linear", p.linear);
    draw();
  }

  // The 640x480 picture to the canvas at its whole-factor prescale, nearest pixels.
  function draw() {
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  function put(rgba) {
    image.data.set(rgba);
    sourceCtx.putImageData(image, 0, 0);
    draw();
  }

  // The canvas as 640x480 RGB, one sample at each picture pixel's top-left device pixel.
  function readCanvas() {
    var k = canvas.width / W;
    var data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    var rgb = new Uint8Array(W * H * 3);
    for (var y = 0, o = 0; y < H; ++y) {
      for (var x = 0; x < W; ++x, o += 3) {
        var i = ((y * k) * canvas.width + x * k) * 4;
        rgb[o] = data[i];
        rgb[o + 1] = data[i + 1];
        rgb[o + 2] = data[i + 2];
      }
    }
    return rgb;
  }

  function toBase64(bytes) {
    var s = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(s);
  }

  var channel = new MessageChannel();
  var turns = [];
  channel.port1.onmessage = function () { var f = turns.shift(); if (f) f(); };

  // Sound: a ScriptProcessorNode pulling from the program's player on this thread.
  var FRAMES = 4096;
  function audioOpen() {
    if (!audioCtx || !instance) return false;
    var inst = instance;
    var buffer = inst._malloc(FRAMES * 8);
    processor = audioCtx.createScriptProcessor(FRAMES, 0, 2);
    processor.onaudioprocess = function (e) {
      var out = e.outputBuffer;
      var n = out.length;
      inst._tarvel_pull_audio(buffer, n);
      var samples = inst.HEAPF32.subarray(buffer >> 2, (buffer >> 2) + 2 * n);
      var l = out.getChannelData(0), r = out.getChannelData(1);
      var loud = 0;
      for (var i = 0; i < n; ++i) {
        l[i] = samples[2 * i];
        r[i] = samples[2 * i + 1];
        if (l[i] !== 0 || r[i] !== 0) ++loud;
      }
      var a = state.audio;
      a.callbacks++;
      a.lastEndedSilent = n > 0 && l[n - 1] === 0 && r[n - 1] === 0;
      a.frames += n;
      if (running) {
        a.nonSilent += loud;
      } else {
        a.callbacksAfterEnd++;
        a.nonSilentAfterEnd += loud;
      }
    };
    processor.connect(audioCtx.destination);
    state.audio.opened = true;
    return true;
  }

  function audioClose() {
    if (!processor) return;
    processor.onaudioprocess = null;
    processor.disconnect();
    processor = null;
  }

  var hooks = {
    nextFrame: function (wake) { requestAnimationFrame(function () { wake(); }); },
    later: function (ms, wake) {
      if (ms > 0) {
        setTimeout(wake, ms);
      } else {
        turns.push(wake);
        channel.port2.postMessage(0);
      }
    },
    present: function (rgba) {
      put(rgba);
      var s = state.stats;
      s.presents++;
      if (s.firstPresentAt === null) s.firstPresentAt = performance.now();
    },
    snapshot: function (showMs, rgba) {
      put(rgba);
      state.snapshots[showMs] = toBase64(readCanvas());
    },
    takeKey: function () { return keyQueue.shift() || null; },
    frame: function (showMs, refresh, wallMs) {
      var s = state.stats;
      s.frames++;
      if (s.lastRefresh >= 0 && refresh >= 0) {
        s.maxRefreshGap = Math.max(s.maxRefreshGap, refresh - s.lastRefresh);
      }
      s.lastRefresh = refresh;
      s.showMs = showMs;
      s.wallMs = wallMs;
    },
    waitEnded: function (endMs, wallMs) {
      var s = state.stats;
      s.reachedMs = endMs;
      s.reachedWallMs = wallMs;
      // How late the waits of the last second ended at best: a frame that came late once is
      // not drift, every wait ending late is.
      // The least of a sliding second: a queue of ever larger lateness, oldest first.
      var late = wallMs - endMs;
      while (recent.length > 0 && recent[recent.length - 1][1] >= late) recent.pop();
      recent.push([wallMs, late]);
      while (recent[0][0] < wallMs - 1000) recent.shift();
      s.driftMs = recent[0][1];
    },
    reanchored: function () {
      state.stats.reanchors++;
      state.stats.lastRefresh = -1;  // the picture starts over from where the show stood
    },
    keyArrived: function (code, scan, showMs) {
      state.keysAtShowMs.push({ code: code, scan: scan, showMs: showMs });
    },
    hiddenMs: function () {
      if (hiddenSince !== null) {
        var now = performance.now();
        hiddenPending += now - hiddenSince;
        hiddenSince = now;
      }
      var ms = hiddenPending;
      hiddenPending = 0;
      state.stats.hiddenMs += ms;
      return ms;
    },
    screen: function () {},
    audioOpen: audioOpen,
    audioClose: audioClose,
    ended: function (code) { finish(code); },
  };

  function finish(code) {
    running = false;
    state.code = code;
    if (code === BAD_START) {
      // A bad address: the show never started. Its one line goes in the overlay.
      overlayStatus.textContent = errorLines[errorLines.length - 1] || "The show could not start";
      overlay.hidden = false;
      if (audioCtx) audioCtx.suspend();
      state.endedAt = performance.now();
      state.state = "ended";
      return;
    }
    // The text screen as the console wrote it out.
    state.text = textLines.join("\n");
    textScreen.textContent = state.text;
    textScreen.hidden = false;
    canvas.hidden = true;
    if (wantTrace) {
      try {
        state.trace = instance.FS.readFile("/trace.tsv", { encoding: "utf8" });
        traceLink.href = URL.createObjectURL(new Blob([state.trace], { type: "text/tab-separated-values" }));
        traceLink.hidden = false;
      } catch (e) {
        state.errors.push("no trace: " + e);
      }
    }
    ended.hidden = false;
    if (audioCtx) audioCtx.suspend();
    state.endedAt = performance.now();
    state.state = "ended";
  }

  function start() {
    if (running || !wasmModule || !tune) return;
    running = true;
    overlay.hidden = true;
    ended.hidden = true;
    textScreen.hidden = true;
    canvas.hidden = false;
    textLines = [];
    errorLines = [];
    keyQueue = [];
    hiddenSince = null;
    hiddenPending = 0;
    recent = [];
    state.typed = [];
    state.keysAtShowMs = [];
    state.snapshots = {};
    state.stats = freshStats();
    state.audio = freshAudio();
    state.trace = null;
    state.state = "running";
    state.runs = (state.runs || 0) + 1;
    state.startedAt = performance.now();
    if (!headless) {
      // Made and resumed inside the click or key that started the show: browsers allow it there.
      try {
        if (!audioCtx) audioCtx = new AudioContext({ sampleRate: 48000 });
        audioCtx.resume();
      } catch (e) {
        state.errors.push("no sound: " + e);
        audioCtx = null;
      }
    }
    createTarvel({
      noInitialRun: true,
      hooks: hooks,
      print: function (line) { textLines.push(line); },
      printErr: function (line) {
        console.warn(line);
        state.errors.push(line);
        errorLines.push(line);
      },
      instantiateWasm: function (imports, done) {
        WebAssembly.instantiate(wasmModule, imports).then(function (inst) { done(inst); });
        return {};
      },
    }).then(function (inst) {
      instance = inst;
      layout();
      inst.FS.writeFile("/msx2.s3m", tune);
      // The program reads the address as the native program reads its command line.
      state.address = address();
      inst.callMain(state.address ? [state.address] : []);
    }).catch(function (e) {
      state.errors.push(String(e));
      state.state = "failed";
      running = false;
    });
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  addEventListener("keydown", function (e) {
    if (TarvelKeys.isFullScreenToggle(e)) {
      e.preventDefault();
      toggleFullScreen();
      return;
    }
    if (!running) {
      if (e.target === reduceBox) return;  // space on the box ticks it
      if (!overlay.hidden) {
        e.preventDefault();
        start();
      }
      return;
    }
    if (headless) return;
    var k = TarvelKeys.strokeFor(e);
    if (!k) return;
    e.preventDefault();
    var at = performance.now();
    keyQueue.push({ code: k.code, scan: k.scan, at: at });
    state.typed.push({ code: k.code, scan: k.scan, at: at });
  });
  overlay.addEventListener("click", start);
  stage.addEventListener("dblclick", toggleFullScreen);
  document.getElementById("fullscreen").addEventListener("click", toggleFullScreen);
  document.getElementById("again").addEventListener("click", start);
  document.addEventListener("visibilitychange", function () {
    if (!running || headless) return;
    var now = performance.now();
    if (document.hidden) {
      hiddenSince = now;
      if (audioCtx) audioCtx.suspend();
    } else if (hiddenSince !== null) {
      hiddenPending += now - hiddenSince;
      state.stats.pauses++;
      hiddenSince = null;
      if (audioCtx) audioCtx.resume();
    }
  });
  addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);

  layout();
  overlay.hidden = headless;
  var compile = fetch("tarvel.wasm").then(function (r) {
    if (!r.ok) throw new Error("tarvel.wasm: " + r.status);
    return WebAssembly.compileStreaming
      ? WebAssembly.compileStreaming(r.clone()).catch(function () {
          return r.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
        })
      : r.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
  });
  var music = fetch("msx2.s3m").then(function (r) {
    if (!r.ok) throw new Error("msx2.s3m: " + r.status);
    return r.arrayBuffer();
  });
  Promise.all([compile, music]).then(function (got) {
    wasmModule = got[0];
    tune = new Uint8Array(got[1]);
    state.state = "ready";
    state.readyAt = performance.now();
    overlayStatus.textContent = "Click or press a key to start the show";
    if (headless) start();
  }).catch(function (e) {
    state.errors.push(String(e));
    state.state = "failed";
    overlayStatus.textContent = "The show could not load: " + e;
  });
})();
