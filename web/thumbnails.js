// The timeline's thumbnails: the picture of any moment of the show, rendered by the show itself on
// the virtual clock in a second instance of the program, in a Web Worker (thumbnail_worker.js),
// so the page's own run is untouched.
//
// The show is a program, not a state: the picture at a moment costs a headless run from the start
// to it. In a worker that takes some 7 ms for the titles, 40 ms for the start of the greetings and
// up to 120 ms for the last of them (they wait 1 ms some 39,000 times). So a moment before
// GRID_FROM_MS is rendered on demand, exactly, by one of two warm workers; the moments after it
// come from one background pass, at prepare() or the first request, that renders a grid every
// GRID_STEP_MS from there to the end (until it is done they are rendered on demand too).
// While the pointer moves, a run that has begun goes on to its picture (so a drag shows pictures
// as it goes), and of the requests that find both workers busy only the latest waits: stale work
// never queues up.
//
//   TarvelThumbnails.request(ms)  → Promise of { ms, image }: image an ImageBitmap of WIDTH x
//                                   HEIGHT, the page's headless snapshot at the moment ms (the
//                                   one asked for, or after GRID_FROM_MS the nearest grid
//                                   moment) averaged over 4x4 pixels; null when a later request
//                                   replaced it before its run began or was answered before it
//                                   (a picture never steps back), or when the show ends before ms.
//   TarvelThumbnails.prepare()      starts the workers and the grid (at the pointer's first
//                                   visit to the timeline, say); request() does it too
//   TarvelThumbnails.status()       { runs, dropped, lastRunMs, gridMs, gridPictures, gridDone,
//                                   errors }
"use strict";

var TarvelThumbnails = (function () {
  var WIDTH = 160, HEIGHT = 120;
  var GRID_FROM_MS = 210000, GRID_STEP_MS = 250;
  // Longer than the show: grid moments past its end are never reached, and the run ends there.
  var GRID_TO_MS = 300000;
  var RUNNERS = 2;  // workers, each rendering one request at a time
  var KEEP = 32;    // the latest pictures kept, to answer a return to a moment at once

  var runners = [];     // { worker, job }: job the request it renders, null when free
  var waiting = null;   // the latest request, when every runner is busy
  var latest = 0;       // the newest request's number
  var newestShown = 0;  // the newest request answered with a picture
  var kept = new Map(); // ms → ImageBitmap, oldest first
  var stats = { runs: 0, dropped: 0, lastRunMs: null, gridMs: null, gridPictures: 0,
                errors: [] };

  var grid = [];        // cell k → the ImageBitmap at GRID_FROM_MS + k * GRID_STEP_MS
  var gridWorker = null;
  var gridDone = false;

  // A picture older than one already shown would step back: such a request gets null.
  function answer(job, value) {
    if (value && job.seq > newestShown) {
      newestShown = job.seq;
      job.resolve(value);
    } else {
      job.resolve(null);
    }
  }

  function keep(ms, image) {
    kept.delete(ms);
    kept.set(ms, image);
    if (kept.size > KEEP) kept.delete(kept.keys().next().value);  // not closed: still shown
  }

  function start(runner, job) {
    runner.job = job;
    stats.runs++;
    runner.worker.postMessage({ id: job.seq, times: [job.ms] });
  }

  // The runner's run is over: the latest waiting request, if any, goes next. The run stops at
  // its picture and its worker readies its next program, so the next job may be posted at once.
  function free(runner) {
    runner.job = null;
    var next = waiting;
    waiting = null;
    if (next) start(runner, next);
  }

  function spawn() {
    var runner = { worker: new Worker("thumbnail_worker.js"), job: null };
    // A program that cannot load answers no request: each gets null rather than wait forever.
    function failed(why) {
      stats.errors.push(why);
      if (runner.job) answer(runner.job, null);
      free(runner);
    }
    runner.worker.onerror = function (e) { failed(String(e.message || e)); };
    runner.worker.onmessage = function (e) {
      var m = e.data;
      if (m.error) {
        failed(m.error);
        return;
      }
      if (m.done) stats.lastRunMs = m.runMs;
      var job = runner.job;
      if (!job || job.seq !== m.id) return;  // the end of a run that sent its picture
      if (m.done) {
        answer(job, null);  // the show ended before the moment
      } else {
        keep(m.ms, m.image);
        answer(job, { ms: m.ms, image: m.image });
      }
      free(runner);
    };
    return runner;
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
    gridWorker.onerror = function (e) { stats.errors.push(String(e.message || e)); };
    gridWorker.postMessage({ id: 0, times: times });
  }

  function prepare() {
    while (runners.length < RUNNERS) runners.push(spawn());
    startGrid();
  }

  function fromGrid(ms) {
    if (ms < GRID_FROM_MS) return null;
    var cell = Math.round((ms - GRID_FROM_MS) / GRID_STEP_MS);
    if (gridDone) cell = Math.min(cell, grid.length - 1);  // after the show's end: its last
    return grid[cell] ? { ms: GRID_FROM_MS + cell * GRID_STEP_MS, image: grid[cell] } : null;
  }

  function request(ms) {
    var job = { seq: ++latest, ms: Math.max(0, Math.round(ms)), resolve: null };
    if (waiting) {
      stats.dropped++;
      answer(waiting, null);  // never started: stale
      waiting = null;
    }
    var ready = fromGrid(job.ms);
    if (!ready && kept.has(job.ms)) {
      keep(job.ms, kept.get(job.ms));
      ready = { ms: job.ms, image: kept.get(job.ms) };
    }
    prepare();
    return new Promise(function (resolve) {
      job.resolve = resolve;
      if (ready) {
        answer(job, ready);
        return;
      }
      var idle = runners.find(function (r) { return !r.job; });
      if (idle) start(idle, job); else waiting = job;
    });
  }

  function status() {
    return { runs: stats.runs, dropped: stats.dropped, lastRunMs: stats.lastRunMs,
             gridMs: stats.gridMs, gridPictures: stats.gridPictures, gridDone: gridDone,
             errors: stats.errors.slice() };
  }

  return { request: request, prepare: prepare, status: status, WIDTH: WIDTH, HEIGHT: HEIGHT,
           GRID_FROM_MS: GRID_FROM_MS, GRID_STEP_MS: GRID_STEP_MS };
})();
