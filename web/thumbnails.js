// The timeline's thumbnails: the picture of any moment of the show, rendered by the show itself on
// the virtual clock in a second instance of the program, in a Web Worker (thumbnail_worker.js),
// so the page's own run is untouched.
//
// The show is a program, not a state: the picture at a moment costs a headless run from the start
// to it. In a worker that takes some 7 ms for the titles, 40 ms for the start of the greetings and
// up to 120 ms for the last of them (they wait 1 ms some 39,000 times). So a moment before
// GRID_FROM_MS is rendered on demand, exactly, by a warm worker (one runs the request, a spare
// waits with its program instantiated; a newer request drops the running one with its worker, so
// dragging never queues stale work). The moments after it come from one background pass, at
// prepare() or the first request, that renders a grid every GRID_STEP_MS from there to the end;
// until it is done they are rendered on demand too.
//
//   TarvelThumbnails.request(ms)  → Promise of { ms, image }: image an ImageBitmap of WIDTH x
//                                   HEIGHT, the page's headless snapshot at the moment ms (the
//                                   one asked for, or after GRID_FROM_MS the nearest grid
//                                   moment) averaged over 4x4 pixels; null when a later request
//                                   came before it was ready (the latest wins), or when the show
//                                   ends before ms.
//   TarvelThumbnails.prepare()      starts the workers and the grid (at the pointer's first
//                                   visit to the timeline, say); request() does it too
//   TarvelThumbnails.status()       { runs, superseded, lastRunMs, gridMs, gridPictures, errors }
"use strict";

var TarvelThumbnails = (function () {
  var WIDTH = 160, HEIGHT = 120;
  var GRID_FROM_MS = 210000, GRID_STEP_MS = 250;
  // Longer than the show: grid moments past its end are never reached, and the run ends there.
  var GRID_TO_MS = 300000;
  var SPARES = 2;  // warm workers: one runs a request while the other waits for the next
  var KEEP = 32;   // the latest pictures kept, to answer a return to a moment at once

  var running = null;   // the worker of the request in progress
  var idle = [];        // warm workers waiting for the next request, warmest first
  var jobs = 0;
  var pending = null;   // { job, resolve } of the latest request
  var kept = new Map(); // ms → ImageBitmap, oldest first
  var stats = { runs: 0, superseded: 0, lastRunMs: null, gridMs: null, gridPictures: 0,
                errors: [] };

  var grid = [];        // cell k → the ImageBitmap at GRID_FROM_MS + k * GRID_STEP_MS
  var gridWorker = null;
  var gridDone = false;

  function settle(value) {
    var p = pending;
    pending = null;
    if (p) p.resolve(value);
  }

  function keep(ms, image) {
    kept.delete(ms);
    kept.set(ms, image);
    if (kept.size > KEEP) kept.delete(kept.keys().next().value);  // not closed: still shown
  }

  function reportErrors(w) {
    w.onerror = function (e) { stats.errors.push(String(e.message || e)); };
  }

  function release(w) {
    running = null;
    if (idle.length < SPARES) idle.push(w); else w.terminate();
  }

  function spawn() {
    var w = new Worker("thumbnail_worker.js");
    w.onmessage = function (e) {
      var m = e.data;
      if (m.error) {
        stats.errors.push(m.error);
        return;
      }
      var mine = pending && pending.job === m.id;
      if (m.done) {
        stats.lastRunMs = m.runMs;
        if (running === w && w.job === m.id) release(w);  // no picture came
        if (mine) settle(null);  // the show ended before the moment
        return;
      }
      // The run stops at its picture and its worker readies its next program: the next job may
      // be posted to it at once.
      if (running === w) release(w);
      stats.runs++;
      keep(m.ms, m.image);
      if (mine) settle({ ms: m.ms, image: m.image });
    };
    reportErrors(w);
    return w;
  }

  function startGrid() {
    if (gridWorker || gridDone) return;
    var times = [];
    for (var t = GRID_FROM_MS; t <= GRID_TO_MS; t += GRID_STEP_MS) times.push(t);
    var started = performance.now();
    var last = null;
    gridWorker = new Worker("thumbnail_worker.js");
    gridWorker.onmessage = function (e) {
      var m = e.data;
      if (m.error) {
        stats.errors.push(m.error);
      } else if (m.done) {
        gridDone = true;
        stats.gridMs = performance.now() - started;
        gridWorker.terminate();
        gridWorker = null;
      } else {
        if (m.image) {
          last = m.image;
          stats.gridPictures++;
        }
        grid[Math.round((m.ms - GRID_FROM_MS) / GRID_STEP_MS)] = last;
      }
    };
    reportErrors(gridWorker);
    gridWorker.postMessage({ id: 0, times: times });
  }

  function prepare() {
    while (idle.length + (running ? 1 : 0) < SPARES) idle.push(spawn());
    startGrid();
  }

  function fromGrid(ms) {
    if (ms < GRID_FROM_MS) return null;
    var cell = Math.round((ms - GRID_FROM_MS) / GRID_STEP_MS);
    if (gridDone) cell = Math.min(cell, grid.length - 1);  // after the show's end: its last
    return grid[cell] ? { ms: GRID_FROM_MS + cell * GRID_STEP_MS, image: grid[cell] } : null;
  }

  function request(ms) {
    ms = Math.max(0, Math.round(ms));
    settle(null);
    var ready = fromGrid(ms);
    if (!ready && kept.has(ms)) {
      keep(ms, kept.get(ms));
      ready = { ms: ms, image: kept.get(ms) };
    }
    if (running) {
      // Its work is stale: dropping the worker is quicker than letting it finish.
      running.terminate();
      running = null;
      stats.superseded++;
    }
    if (ready) {
      prepare();
      return Promise.resolve(ready);
    }
    running = idle.shift() || spawn();
    prepare();
    var job = ++jobs;
    running.job = job;
    running.postMessage({ id: job, times: [ms] });
    return new Promise(function (resolve) {
      pending = { job: job, resolve: resolve };
    });
  }

  function status() {
    return { runs: stats.runs, superseded: stats.superseded, lastRunMs: stats.lastRunMs,
             gridMs: stats.gridMs, gridPictures: stats.gridPictures, gridDone: gridDone,
             errors: stats.errors.slice() };
  }

  return { request: request, prepare: prepare, status: status, WIDTH: WIDTH, HEIGHT: HEIGHT,
           GRID_FROM_MS: GRID_FROM_MS, GRID_STEP_MS: GRID_STEP_MS };
})();
