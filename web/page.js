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

  var BAD_START = 2;  // the exit code of options the program refuses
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
  var keyQueue = [];
  var textLines = [];
  var errorLines = [];  // what the program wrote to standard error in this run
  var running = false;
  // A hidden page pauses the show (web_machine.cpp) and its sound.
  var hiddenSince = null;
  var hiddenPending = 0;
  var recent = [];  // [wall, lateness] of waits that ended in the last second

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
      TarvelScreen.put(rgba);
      var s = state.stats;
      s.presents++;
      if (s.firstPresentAt === null) s.firstPresentAt = performance.now();
    },
    snapshot: function (showMs, rgba) {
      TarvelScreen.put(rgba);
      state.snapshots[showMs] = toBase64(TarvelScreen.read());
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
    audioOpen: function () {
      return TarvelSound.open(instance, function () { return state.audio; },
                              function () { return running; });
    },
    audioClose: function () { TarvelSound.close(); },
    takeRequest: function () { return TarvelPlayer.takeRequest(); },
    playerBegin: function (list, help, lengthMs) { TarvelPlayer.begin(list, help, lengthMs); },
    playerState: function (fields) { TarvelPlayer.report(fields); },
    ended: function (code) { finish(code); },
  };

  function finish(code) {
    running = false;
    TarvelPlayer.update({ running: false, paused: false, help: false });
    state.code = code;
    if (code === BAD_START) {
      // A bad address: the show never started. Its one line goes in the overlay.
      overlayStatus.textContent = errorLines[errorLines.length - 1] || "The show could not start";
      overlay.hidden = false;
      TarvelSound.suspend();
      state.endedAt = performance.now();
      state.state = "ended";
      return;
    }
    // The text screen as the console wrote it out.
    state.text = textLines.join("\n");
    textScreen.textContent = state.text;
    textScreen.hidden = false;
    TarvelScreen.show(false);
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
    TarvelSound.suspend();
    state.endedAt = performance.now();
    state.state = "ended";
  }

  function start() {
    if (running || !wasmModule || !tune) return;
    running = true;
    overlay.hidden = true;
    ended.hidden = true;
    textScreen.hidden = true;
    TarvelScreen.show(true);
    textLines = [];
    errorLines = [];
    keyQueue = [];
    TarvelPlayer.clear();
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
      TarvelSound.begin(state.errors);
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
      TarvelScreen.setProgram(inst);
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

  // A key for the show, typed now.
  function typeForShow(k) {
    var at = performance.now();
    keyQueue.push({ code: k.code, scan: k.scan, at: at });
    state.typed.push({ code: k.code, scan: k.scan, at: at });
  }
  // The show's own ESC, for those without the key: read at its next check.
  TarvelPlayer.stopShow = function () {
    if (running && !headless) typeForShow({ code: 27, scan: 0 });
  };
  // Whether the player's key table takes the key (player/controls.h, as in the window): the
  // program queues the control, or answers full screen, which is switched here, in the key's
  // event. Keys meant for a form field or a focused button stay theirs.
  function isControl(e) {
    if (!instance || !instance._tarvel_key_control) return false;
    var t = e.target;
    if (t && t.closest) {
      if (t.closest("input, select, textarea")) return false;
      if ((e.key === " " || e.key === "Enter") && t.closest("button, a")) return false;
    }
    var c = TarvelKeys.controlKeyFor(e);
    if (!c) return false;
    var taken = instance._tarvel_key_control(c.character, c.named, c.shift ? 1 : 0,
                                             e.repeat ? 1 : 0);
    if (taken === 2) TarvelScreen.toggleFullScreen();
    return taken !== 0;
  }

  addEventListener("keydown", function (e) {
    if (TarvelKeys.isFullScreenToggle(e)) {
      e.preventDefault();
      TarvelScreen.toggleFullScreen();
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
    if (isControl(e)) {
      e.preventDefault();
      return;
    }
    var k = TarvelKeys.strokeFor(e);
    if (!k) return;
    e.preventDefault();
    typeForShow(k);
  });
  overlay.addEventListener("click", start);
  TarvelScreen.stage.addEventListener("dblclick", TarvelScreen.toggleFullScreen);
  document.getElementById("fullscreen").addEventListener("click", TarvelScreen.toggleFullScreen);
  document.getElementById("again").addEventListener("click", start);
  document.addEventListener("visibilitychange", function () {
    if (!running || headless) return;
    var now = performance.now();
    if (document.hidden) {
      hiddenSince = now;
      TarvelSound.suspend();
    } else if (hiddenSince !== null) {
      hiddenPending += now - hiddenSince;
      state.stats.pauses++;
      hiddenSince = null;
      TarvelSound.resume();
    }
  });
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
