// The page: starts the show (at a click, a tap, Enter or Space, so that the music may sound), hands the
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
    loaded: 0, total: 0,
    stats: freshStats(),
    audio: freshAudio(),
    typed: [],
    keysAtShowMs: [],
  });

  var wasmModule = null;  // compiled once, instantiated for every run
  var tune = null;        // the tune, written into every run's file system (null: none came)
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

  // Snapshots: the program's palette indices straight into a palette PNG Blob (as the native
  // snapshots are), compressed by the browser's own deflate off the show's turn; a picture the
  // same as the one before shares its Blob. Encodes still waiting hold a copy of their picture
  // each, so the show's turns wait while too many are (hooks.later).
  var lastSnapshot = null;  // the promise of the latest picture's Blob
  var encoding = 0;
  var drained = [];  // the turns that wait for the encodes
  var MAX_ENCODING = 64;
  var crcTable = null;
  function crc32(bytes, crc) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (var n = 0; n < 256; ++n) {
        var c = n;
        for (var k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c;
      }
    }
    for (var i = 0; i < bytes.length; ++i) crc = crcTable[(crc ^ bytes[i]) & 255] ^ (crc >>> 8);
    return crc;
  }
  function chunk(type, body) {
    var out = new Uint8Array(12 + body.length);
    var v = new DataView(out.buffer);
    v.setUint32(0, body.length);
    for (var i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(body, 8);
    v.setUint32(8 + body.length, (crc32(out.subarray(4, 8 + body.length), -1) ^ -1) >>> 0);
    return out;
  }
  function encodeSnapshot(indices, palette) {
    // Rows of filter 0 and their 640 indices; the 16 colours without their alpha.
    var raw = new Uint8Array(480 * 641);
    for (var y = 0; y < 480; ++y) raw.set(indices.subarray(y * 640, y * 640 + 640), y * 641 + 1);
    var plte = new Uint8Array(48);
    for (var i = 0; i < 16; ++i) plte.set(palette.subarray(4 * i, 4 * i + 3), 3 * i);
    var head = new Uint8Array(13);
    new DataView(head.buffer).setUint32(0, 640);
    new DataView(head.buffer).setUint32(4, 480);
    head.set([8, 3, 0, 0, 0], 8);  // 8 bits of palette index, no interlace
    encoding++;
    var zlib = new Blob([raw]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Response(zlib).arrayBuffer().then(function (idat) {
      encoding--;
      while (encoding < MAX_ENCODING && drained.length > 0) drained.shift()();
      return new Blob([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", head),
                       chunk("PLTE", plte), chunk("IDAT", new Uint8Array(idat)),
                       chunk("IEND", new Uint8Array(0))], { type: "image/png" });
    });
  }
  // A snapshot as 640x480 RGB in base64, decoded from its PNG (for the tests).
  state.snapshotRgb = function (showMs) {
    if (!state.snapshots[showMs]) return Promise.resolve(null);
    return Promise.resolve(state.snapshots[showMs]).then(function (blob) {
      return createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
    }).then(function (bitmap) {
        var c = new OffscreenCanvas(640, 480).getContext("2d", { willReadFrequently: true });
        c.drawImage(bitmap, 0, 0);
        var data = c.getImageData(0, 0, 640, 480).data;
        var rgb = new Uint8Array(640 * 480 * 3);
        for (var i = 0, o = 0; i < data.length; i += 4, o += 3) {
          rgb[o] = data[i];
          rgb[o + 1] = data[i + 1];
          rgb[o + 2] = data[i + 2];
        }
        return toBase64(rgb);
      });
  };
  // Every snapshot asked for, encoded: resolves to their times.
  state.snapshotsDone = function () {
    var times = Object.keys(state.snapshots);
    return Promise.all(times.map(function (t) { return state.snapshots[t]; })).then(function () {
      return times;
    });
  };

  var channel = new MessageChannel();
  var turns = [];
  channel.port1.onmessage = function () { var f = turns.shift(); if (f) f(); };

  var hooks = {
    nextFrame: function (wake) { requestAnimationFrame(function () { wake(); }); },
    later: function (ms, wake) {
      if (encoding >= MAX_ENCODING) {
        drained.push(function () { hooks.later(ms, wake); });
      } else if (ms > 0) {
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
    snapshot: function (showMs, indices, palette, same) {
      // A promise until encoded, then the Blob.
      if (!same || !lastSnapshot) lastSnapshot = encodeSnapshot(indices, palette);
      var shots = state.snapshots, pending = lastSnapshot;
      shots[showMs] = pending;
      pending.then(function (blob) { if (shots[showMs] === pending) shots[showMs] = blob; });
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
    waitEnded: function (endMs, wallMs, lateMs) {
      var s = state.stats;
      s.reachedMs = endMs;
      s.reachedWallMs = wallMs;
      // How late the waits of the last second ended at best, in wall ms past their deadlines
      // (at any speed): a frame that came late once is not drift, every wait ending late is.
      // The least of a sliding second: a queue of ever larger lateness, oldest first.
      var late = lateMs;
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
    playerState: TarvelPlayer.report,
    ended: function (code) { finish(code); },
  };

  // The overlay's line: what the page is doing, or what went wrong and what to do (fault).
  var overlayProgress = document.getElementById("overlay-progress");
  var overlayDetail = document.getElementById("overlay-detail");
  function say(text, fault) {
    overlayStatus.textContent = text;
    overlayStatus.classList.toggle("fault", !!fault);
  }
  function failed(text) {
    state.errors.push(text);
    state.state = "failed";
    overlayProgress.hidden = true;
    overlay.classList.add("stopped");
    overlay.hidden = false;
    say(text, true);
  }

  var traceUrl = null;  // the latest run's trace as a blob URL, released at the next run

  function finish(code) {
    running = false;
    TarvelPlayer.update({ running: false, paused: false, help: false });
    state.code = code;
    if (code === BAD_START) {
      // A bad address: the show never started. Its one line goes in the overlay, with the
      // address as typed.
      say(errorLines[errorLines.length - 1] || "The show could not start", true);
      var typed = location.search;
      try { typed = decodeURIComponent(typed); } catch (e) {}  // shown as it came
      overlayDetail.textContent = "The address asked for: " + typed;
      overlayDetail.hidden = false;
      overlay.classList.add("stopped");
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
        traceUrl = URL.createObjectURL(new Blob([state.trace], { type: "text/tab-separated-values" }));
        traceLink.href = traceUrl;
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
    if (running || !wasmModule) return;
    running = true;
    // The focus goes from the overlay (or the ended screen's button) to the stage: Tab goes on
    // to the bar's controls from there, not from where the hidden overlay was.
    var hadFocus = overlay.contains(document.activeElement) || ended.contains(document.activeElement);
    overlay.hidden = true;
    ended.hidden = true;
    if (hadFocus) TarvelScreen.stage.focus({ preventScroll: true });
    textScreen.hidden = true;
    textScreen.textContent = "";
    TarvelScreen.show(true);
    textLines = [];
    errorLines = [];
    keyQueue = [];
    TarvelPlayer.clear();
    hiddenSince = null;
    hiddenPending = 0;
    recent = [];
    lastSnapshot = null;
    if (traceUrl) {
      URL.revokeObjectURL(traceUrl);
      traceUrl = null;
      traceLink.removeAttribute("href");
      traceLink.hidden = true;
    }
    state.code = null;
    state.text = "";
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
      // Without the tune (missing, unreadable) the program plays without music, as natively,
      // and says so; a broken one it reads and refuses itself.
      if (tune) inst.FS.writeFile("/msx2.s3m", tune);
      // The program reads the address as the native program reads its command line.
      state.address = address();
      inst.callMain(state.address ? [state.address] : []);
    }).catch(function (e) {
      running = false;
      failed("The show stopped: " + e);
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

  // Starting: a click or tap on the overlay, Enter or Space, nothing else (not a modifier alone,
  // so Alt+Tab away starts nothing). The sound is made in that gesture; a gesture during loading
  // is kept and starts the show once it has loaded.
  var wanted = false;
  var startedByGestureAt = -Infinity;
  function asked() {
    if (running || state.state === "failed" || overlay.classList.contains("stopped")) return;
    startedByGestureAt = performance.now();
    if (!headless) TarvelSound.begin(state.errors);
    if (wasmModule) {
      start();
    } else if (!wanted) {
      wanted = true;
      say("Starting as soon as the show has loaded…");
    }
  }
  function startsTheShow(e) {
    return (e.key === "Enter" || e.key === " ") && !e.altKey && !e.ctrlKey && !e.metaKey &&
           !e.repeat;
  }
  // The double click whose first click started the show is not a request for full screen.
  addEventListener("dblclick", function (e) {
    if (performance.now() - startedByGestureAt < 1000) e.stopImmediatePropagation();
  }, true);
  // A sound context the browser suspended (another tab's audio, a device change) comes back at
  // the next gesture.
  function gestured() {
    if (running && !headless && !document.hidden &&
        !(window.TarvelPlayer && TarvelPlayer.state && TarvelPlayer.state.paused))
      TarvelSound.resume();
  }
  addEventListener("pointerdown", gestured, true);
  addEventListener("keydown", gestured, true);

  addEventListener("keydown", function (e) {
    if (TarvelKeys.isFullScreenToggle(e)) {
      e.preventDefault();
      TarvelScreen.toggleFullScreen();
      return;
    }
    if (!running) {
      if (e.target === reduceBox) return;  // space on the box ticks it
      if (!overlay.hidden && startsTheShow(e)) {
        e.preventDefault();
        asked();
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
  overlay.addEventListener("click", asked);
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

  // On a touch screen the overlay speaks of taps.
  if (window.matchMedia && matchMedia("(pointer: coarse)").matches) {
    document.getElementById("overlay-sound").textContent =
      "Browsers allow sound only after a tap: a tap starts the show and its music.";
    document.getElementById("overlay-keys").textContent =
      "Tap the picture for the controls; the bar's buttons go full screen and stop the show.";
  }

  // Loading: the program's script, its WebAssembly (with progress) and the tune.
  overlay.hidden = headless;
  if (!headless) overlay.focus();
  var MB = 1024 * 1024;
  function progress(loaded, total) {
    if (state.state === "failed") return;
    state.loaded = loaded;
    state.total = total;
    if (total > 0) {
      overlayProgress.max = total;
      overlayProgress.value = loaded;
    }
    if (!wanted) {
      say(total > 0 ? "Loading the show… " + (loaded / MB).toFixed(1) + " of " +
                      (total / MB).toFixed(1) + " MB"
                    : "Loading the show… " + (loaded / MB).toFixed(1) + " MB");
    }
  }
  var AGAIN = " Copy the web build's files (tarvel.js, tarvel.wasm, msx2.s3m and the page's " +
              "own) into this folder and reload the page.";
  function loadScript() {
    return new Promise(function (resolve, reject) {
      var script = document.createElement("script");
      script.src = "tarvel.js";
      script.onload = function () {
        if (typeof createTarvel === "function") resolve();
        else reject(new Error("tarvel.js is not the show's program." + AGAIN));
      };
      script.onerror = function () {
        reject(new Error("tarvel.js is missing from the page's folder." + AGAIN));
      };
      document.body.appendChild(script);
    });
  }
  function compileWasm() {
    return fetch("tarvel.wasm").catch(function (e) {
      throw new Error("tarvel.wasm could not be fetched (" + e.message + ")." + AGAIN);
    }).then(function (r) {
      if (!r.ok) {
        throw new Error("tarvel.wasm: " + r.status + " " + r.statusText + " from the server." +
                        AGAIN);
      }
      var total = +r.headers.get("Content-Length") || 0;
      var loaded = 0;
      var reader = r.body.getReader();
      progress(0, total);
      // The bytes counted as they come, compiled as they come.
      var counted = new ReadableStream({
        pull: function (c) {
          return reader.read().then(function (got) {
            if (got.done) {
              c.close();
              return;
            }
            loaded += got.value.length;
            progress(loaded, total);
            c.enqueue(got.value);
          });
        },
      });
      var bytes = new Response(counted, { headers: { "Content-Type": "application/wasm" } });
      return WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(bytes)
        : bytes.arrayBuffer().then(function (b) { return WebAssembly.compile(b); });
    }).catch(function (e) {
      if (e instanceof WebAssembly.CompileError) {
        throw new Error("tarvel.wasm is broken: the browser cannot compile it (" + e.message +
                        ")." + AGAIN);
      }
      throw e;
    });
  }
  // The tune, or null without it: the show then plays without music.
  function fetchTune() {
    return fetch("msx2.s3m").then(function (r) {
      if (!r.ok) return null;
      return r.arrayBuffer().then(function (b) { return new Uint8Array(b); });
    }).catch(function () { return null; });
  }
  if (location.protocol === "file:") {
    failed("This page must be served over HTTP: a browser does not let a page opened as a file " +
           "load its program. In this folder run  python3 -m http.server  and open " +
           "http://localhost:8000/ instead.");
  } else {
    Promise.all([loadScript(), compileWasm(), fetchTune()]).then(function (got) {
      wasmModule = got[1];
      tune = got[2];
      state.state = "ready";
      state.readyAt = performance.now();
      overlayProgress.hidden = true;
      say(matchMedia("(pointer: coarse)").matches ? "Tap to start the show"
                                                   : "Click, or press Enter or Space, to start the show");
      if (headless || wanted) start();
      // Kept for offline once everything loaded (service_worker.js); not for checking runs.
      if (!headless && "serviceWorker" in navigator) {
        navigator.serviceWorker.register("service_worker.js").catch(function (e) {
          state.errors.push("no offline copy: " + e);
        });
      }
    }).catch(function (e) {
      failed(e.message || String(e));
    });
  }
})();
