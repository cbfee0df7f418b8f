// The picture on the page: the show's 640x480 frames drawn on the canvas at a whole factor of
// device pixels (display/placement.h decides, through the program once one runs), and read back
// for the snapshots.
"use strict";

var TarvelScreen = (function () {
  var W = 640, H = 480;
  var stage = document.getElementById("stage");
  var canvas = document.getElementById("screen");
  var ctx = canvas.getContext("2d", { alpha: false });
  var source = document.createElement("canvas");  // the 640x480 picture before scaling
  source.width = W;
  source.height = H;
  var sourceCtx = source.getContext("2d", { alpha: false });
  var image = sourceCtx.createImageData(W, H);
  var program = null;  // the running program, whose placement decides

  // Placement: display/placement.h through the program once one runs, whole factors before.
  function place(w, h, fill) {
    if (program) {
      var out = program._malloc(24);
      program._tarvel_place(w, h, fill ? 1 : 0, out);
      var v = program.HEAP32.subarray(out >> 2, (out >> 2) + 6);
      var p = { x: v[0], y: v[1], w: v[2], h: v[3], prescale: v[4], linear: v[5] !== 0 };
      program._free(out);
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
    var fill = isFullScreen();
    document.body.classList.toggle("fullscreen", fill);
    var p = place(Math.round(stage.clientWidth * dpr), Math.round(stage.clientHeight * dpr), fill);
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
  function read() {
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

  function setProgram(p) {
    program = p;
    layout();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  function show(visible) { canvas.hidden = !visible; }

  addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();

  return { layout: layout, put: put, read: read, setProgram: setProgram, show: show,
           toggleFullScreen: toggleFullScreen,
           stage: stage, canvas: canvas };
})();
