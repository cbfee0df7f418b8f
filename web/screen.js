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
// 1:1 onto them. CSS boxes at fractional device pixel ratios don't land on whole device pixels
// by themselves: Chromium truncates a CSS length times the ratio to 1/64 px, so a canvas left at
// 769/3 px lands at 768.98 device pixels and its edge columns blend. So the stage's exact size
// in device pixels comes from ResizeObserver's devicePixelContentBoxSize, the canvas's backing
// store is the picture's rectangle in them, and its CSS box starts a quarter of a device pixel
// inside the rectangle and ends a tenth past it: whatever the truncation takes (under 0.05 of a
// device pixel at 3x), its edges still snap to the rectangle's. Only the picture is a canvas, the
// rest is the stage's black: a canvas the size of the stage cost the page's process most of a
// point of a core more at real speed (bench/README.md). Where that box is missing or not to be
// trusted (DevTools' emulated ratios), the canvas covers the stage, its backing store the CSS
// size times the ratio, rounded, and the picture is drawn at its place in it.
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
  var devicePixels = null;  // [w, h] of the stage in device pixels, from the observer
  var placed = null;        // the latest placement, device pixels of the stage
  var origin = [0, 0];      // where the picture lies in the canvas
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

  function stageDevicePixels() {
    if (devicePixels) return devicePixels;
    var dpr = window.devicePixelRatio || 1;
    return [Math.round(stage.clientWidth * dpr), Math.round(stage.clientHeight * dpr)];
  }

  // The canvas's CSS box over the rectangle of device pixels (x, y, w, h): see the top.
  function cover(x, y, w, h) {
    var dpr = window.devicePixelRatio || 1;
    var style = canvas.style;
    style.left = (x + 0.25) / dpr + "px";
    style.top = (y + 0.25) / dpr + "px";
    style.width = (w - 0.15) / dpr + "px";
    style.height = (h - 0.15) / dpr + "px";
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
    var size = stageDevicePixels();
    if (size[0] <= 0 || size[1] <= 0) return;  // hidden
    var p = place(size[0], size[1], full || browserFullScreen() || isPhone());
    placed = p.w > 0 && p.h > 0 ? p : null;
    // Without the observer's exact box the canvas covers the stage (see the top).
    var exact = !!devicePixels && !!placed;
    var box = exact ? p : { x: 0, y: 0, w: size[0], h: size[1] };
    origin = exact ? [0, 0] : [p.x, p.y];
    if (canvas.width !== box.w || canvas.height !== box.h) {
      canvas.width = box.w;  // cleared to black
      canvas.height = box.h;
    } else if (!exact) {
      ctx.fillStyle = "#000";
      ctx.fillRect(0, 0, box.w, box.h);
    }
    if (exact) cover(p.x, p.y, p.w, p.h);
    else canvas.style.left = canvas.style.top = canvas.style.width = canvas.style.height = "";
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
      ctx.drawImage(prescaled, origin[0], origin[1], p.w, p.h);
    } else {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(source, origin[0], origin[1], p.w, p.h);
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
    var x0 = p && !p.linear ? origin[0] : 0, y0 = p && !p.linear ? origin[1] : 0;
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

  // The picture's box in the page's CSS pixels, where the placement put it on the stage.
  function pictureBox() {
    var s = stage.getBoundingClientRect();
    var p = placed, size = stageDevicePixels();
    if (!p || size[0] <= 0) return s;
    var k = s.width / size[0];
    return { left: s.left + p.x * k, right: s.left + (p.x + p.w) * k, top: s.top + p.y * k,
             bottom: s.top + (p.y + p.h) * k };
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
      observer.observe(stage, { box: "device-pixel-content-box" });
    } catch (e) {
      observer.observe(stage);
    }
  }
  addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  layout();

  return { layout: layout, put: put, read: read, setProgram: setProgram, show: show,
           toggleFullScreen: toggleFullScreen, isFullScreen: isFullScreen,
           onFullScreenChange: onFullScreenChange,
           placement: function () { return placed; }, pictureBox: pictureBox,
           // f(placement) after every layout: what lies over the picture follows it.
           onPlaced: function (f) { placedWatchers.push(f); },
           stage: stage, canvas: canvas };
})();
