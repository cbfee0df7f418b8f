// The picture on the page: the show's 640x480 frames drawn on the canvas, and read back for the
// snapshots. Where it goes is display/placement.h's choice, through the program once one runs.
//
// How it fits, in device pixels throughout:
//   - A window on a desktop: the largest whole factor of device pixels that fits, nearest
//     pixels, hard edges as the monitor showed them; the rest of the stage black.
//   - Full screen (the Fullscreen API, the browser's own F11, or the fill-the-page fallback):
//     the sharp fill of Fit::kFill, the largest 4:3 rectangle, a whole factor when that is one,
//     else the largest whole-factor prescale (nearest) and the browser's smooth step after it.
//   - A phone (a coarse pointer and a screen under 600 CSS px on its short side): the same fill,
//     which is the width in portrait and the height in landscape. At a phone's 2x or 3x the
//     whole factor that fits a 390 px wide screen is 1, a picture half its width, too small to
//     watch; the smooth step from a whole prescale keeps the edges crisp at those densities.
//     The control bar lies over the bottom of the picture, so the fill takes no room off.
// A picture pixel is a k x k block of device pixels only if the canvas's backing store maps
// 1:1 onto them. CSS boxes at fractional device pixel ratios don't: Chromium truncates a CSS
// length times the ratio to 1/64 px, so a canvas left at 769/3 px lands at 768.98 device
// pixels and its edge columns blend. So the canvas covers the whole stage, its backing store
// is the stage's exact size in device pixels (ResizeObserver's devicePixelContentBoxSize;
// where a browser lacks it, the CSS size times the ratio, rounded) and the picture is drawn
// into it at whole device pixels.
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
  // The sharp fill's whole-factor prescale, before the smooth step to the rectangle.
  var prescaled = document.createElement("canvas");
  var prescaledCtx = prescaled.getContext("2d", { alpha: false });
  var program = null;  // the running program, whose placement decides
  var devicePixels = null;  // [w, h] of the canvas in device pixels, from the observer
  var placed = null;        // the latest placement, device pixels of the canvas
  var pageFill = false;     // the fill-the-page stand-in for full screen
  var watchers = [];        // onFullScreenChange's functions
  var placedWatchers = [];  // onPlaced's functions
  var wasFullScreen = false;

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

  function isPhone() {
    return !!(window.matchMedia && matchMedia("(pointer: coarse)").matches) &&
           Math.min(screen.width, screen.height) < 600;
  }

  // Full screen as the page made it: the Fullscreen API or the fill-the-page stand-in.
  function isFullScreen() {
    return !!document.fullscreenElement || pageFill;
  }

  // The browser's own full screen (F11) on a desktop: the window is the screen. A phone's
  // page can be the size of its screen without any full screen (an installed app).
  function browserFullScreen() {
    return !isPhone() && innerWidth === screen.width && innerHeight === screen.height;
  }

  function canvasDevicePixels() {
    if (devicePixels) return devicePixels;
    var dpr = window.devicePixelRatio || 1;
    return [Math.round(canvas.clientWidth * dpr), Math.round(canvas.clientHeight * dpr)];
  }

  function layout() {
    var full = isFullScreen();
    document.body.classList.toggle("fullscreen", !!document.fullscreenElement ||
                                                 browserFullScreen());
    document.body.classList.toggle("fill-page", pageFill);
    if (full !== wasFullScreen) {
      wasFullScreen = full;
      watchers.forEach(function (f) { f(full); });
    }
    var size = canvasDevicePixels();
    if (size[0] <= 0 || size[1] <= 0) return;  // hidden
    var p = place(size[0], size[1], full || browserFullScreen() || isPhone());
    if (canvas.width !== size[0] || canvas.height !== size[1]) {
      canvas.width = size[0];  // cleared to black
      canvas.height = size[1];
    } else {
      ctx.fillStyle = "#000";
      ctx.fillRect(0, 0, size[0], size[1]);
    }
    placed = p.w > 0 && p.h > 0 ? p : null;
    if (placed && placed.linear) {
      prescaled.width = W * placed.prescale;
      prescaled.height = H * placed.prescale;
    }
    draw();
    placedWatchers.forEach(function (f) { f(placed); });
  }

  // The 640x480 picture into its rectangle: nearest pixels at a whole factor; for the sharp
  // fill, nearest to the prescale and then smooth.
  function draw() {
    var p = placed;
    if (!p) return;
    if (p.linear) {
      prescaledCtx.imageSmoothingEnabled = false;
      prescaledCtx.drawImage(source, 0, 0, prescaled.width, prescaled.height);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = "low";
      ctx.drawImage(prescaled, p.x, p.y, p.w, p.h);
    } else {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(source, p.x, p.y, p.w, p.h);
    }
  }

  function put(rgba) {
    image.data.set(rgba);
    sourceCtx.putImageData(image, 0, 0);
    draw();
  }

  // The picture as 640x480 RGB, one sample at each picture pixel's top-left device pixel of
  // its whole-factor copy (the canvas itself, or the sharp fill's prescale).
  function read() {
    var p = placed;
    var held = !p ? sourceCtx : p.linear ? prescaledCtx : ctx;
    var k = p ? p.prescale : 1;
    var x0 = p && !p.linear ? p.x : 0, y0 = p && !p.linear ? p.y : 0;
    var data = held.getImageData(x0, y0, W * k, H * k).data;
    var rgb = new Uint8Array(W * H * 3);
    for (var y = 0, o = 0; y < H; ++y) {
      for (var x = 0; x < W; ++x, o += 3) {
        var i = ((y * k) * W * k + x * k) * 4;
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

  // Full screen on and off: the document's, with the keys and the orientation a viewer wants
  // there where the browser grants them; where there is no Fullscreen API (an iPhone's Safari)
  // or it is refused to this page, the stage fills the page instead.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
      document.exitFullscreen().catch(function () {});
      return;
    }
    if (pageFill) {
      pageFill = false;
      layout();
      return;
    }
    var root = document.documentElement;
    if (!root.requestFullscreen || document.fullscreenEnabled === false) {
      pageFill = true;
      layout();
      return;
    }
    root.requestFullscreen().then(function () {
      // ESC is the show's key: locked, it reaches the show, and holding it leaves full screen.
      if (navigator.keyboard && navigator.keyboard.lock) {
        navigator.keyboard.lock(["Escape"]).catch(function () {});
      }
      if (screen.orientation && screen.orientation.lock) {
        screen.orientation.lock("landscape").catch(function () {});
      }
    }, function () {});
  }

  // f(fullScreen) whenever isFullScreen() changes, for the full-screen button's state.
  function onFullScreenChange(f) { watchers.push(f); }

  function show(visible) { canvas.hidden = !visible; }

  if (window.ResizeObserver) {
    var observer = new ResizeObserver(function (entries) {
      var e = entries[entries.length - 1];
      var box = e.devicePixelContentBoxSize && e.devicePixelContentBoxSize[0];
      var dpr = window.devicePixelRatio || 1;
      // DevTools' emulated ratios leave this box in CSS pixels: trusted only where it agrees
      // with the CSS box times the ratio.
      devicePixels = box && Math.abs(box.inlineSize - e.contentRect.width * dpr) <= 1 &&
                     Math.abs(box.blockSize - e.contentRect.height * dpr) <= 1
                         ? [box.inlineSize, box.blockSize] : null;
      layout();
    });
    try {
      observer.observe(canvas, { box: "device-pixel-content-box" });
    } catch (e) {
      observer.observe(canvas);
    }
  }
  addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();

  return { layout: layout, put: put, read: read, setProgram: setProgram, show: show,
           toggleFullScreen: toggleFullScreen, isFullScreen: isFullScreen,
           onFullScreenChange: onFullScreenChange,
           placement: function () { return placed; },
           // f(placement) after every layout: what lies over the picture follows it.
           onPlaced: function (f) { placedWatchers.push(f); },
           stage: stage, canvas: canvas };
})();
