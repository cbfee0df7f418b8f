// The control bar over the bottom of the picture, its touch gestures on the picture, the key
// help and the system's media controls: all of them ask the running show through TarvelPlayer
// (player.js) and draw what it reports. The bar shows on movement, focus or a tap and hides after
// two seconds of stillness, but not while focus is in it, a menu is open, the pointer is over it
// or the show is paused.
"use strict";

var TarvelBar = (function () {
  var P = TarvelPlayer;
  var HIDE_AFTER_MS = 2000;
  var DOUBLE_TAP_MS = 300;  // a tap acts only once no second one came within this
  var SEEK_TAP_MS = 10000;
  var SPEEDS = [0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4];
  var KEY_SEEK_MS = 5000;  // the timeline's arrows, as the show's arrow keys
  var TITLE = "Tarvel kesmorinda";

  // The icons, drawn in the text colour (class "line": stroked, not filled).
  var ICONS = {
    play: '<path class="icon-pause" d="M6 5h4v14H6zM14 5h4v14h-4z"/>' +
          '<path class="icon-play" d="M7 4.5v15l12.5-7.5z"/>',
    sound: '<path d="M3 9.5h4l5-4.5v14l-5-4.5H3z"/>' +
           '<path class="line icon-waves" d="M15.5 8.5a5 5 0 0 1 0 7M18 6a8.5 8.5 0 0 1 0 12"/>' +
           '<path class="line icon-cross" d="M15.5 9.5l5 5m0-5l-5 5"/>',
    link: '<path class="line" d="M10 14a4.5 4.5 0 0 0 6.4 0l3-3a4.5 4.5 0 0 0-6.4-6.4l-1.2 1.2' +
          'M14 10a4.5 4.5 0 0 0-6.4 0l-3 3a4.5 4.5 0 0 0 6.4 6.4l1.2-1.2"/>',
    stop: '<rect x="6" y="6" width="12" height="12" rx="1"/>',
    full: '<path class="line icon-enter" d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5"/>' +
          '<path class="line icon-leave" d="M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5"/>',
  };
  function button(id, label, title, icon) {
    return '<button id="' + id + '" type="button" aria-label="' + label + '" title="' + title +
           '"><svg viewBox="0 0 24 24" aria-hidden="true">' + ICONS[icon] + "</svg></button>";
  }
  function menu(id, menuId, title, text) {
    return '<span class="bar-pop"><button id="' + id + '" type="button" aria-haspopup="true"' +
           ' aria-expanded="false" aria-controls="' + menuId + '" title="' + title + '">' + text +
           '</button><div id="' + menuId + '" class="bar-menu" role="menu" aria-label="' + title +
           '" hidden></div></span>';
  }

  var MARKUP = [
    '<div id="key-help" hidden role="dialog" aria-label="Keys">',
    '<h2>Keys</h2><dl id="key-help-list"></dl></div>',
    '<div id="bar" hidden>',
    '<div id="bar-preview" hidden aria-hidden="true">',
    '<canvas id="bar-preview-image" width="160" height="120"></canvas>',
    '<span id="bar-preview-time"></span> <span id="bar-preview-chapter"></span></div>',
    '<div id="bar-timeline">',
    '<div id="bar-track"><div id="bar-played"></div><div id="bar-marks"></div></div>',
    '<input id="bar-seek" type="range" min="0" max="1" value="0" step="1" aria-label="Show time">',
    "</div>",
    '<div id="bar-row">',
    button("bar-play", "Pause (K)", "Pause (Space or K)", "play"),
    button("bar-mute", "Mute (M)", "Mute (M)", "sound"),
    '<input id="bar-volume" type="range" min="0" max="100" step="10" value="100"' +
      ' aria-label="Volume">',
    '<span id="bar-time"><span id="bar-elapsed">0:00</span> / <span id="bar-total">0:00</span>' +
      "</span>",
    '<span class="bar-gap"></span>',
    menu("bar-chapter", "bar-chapters", "Chapters", "Chapters"),
    menu("bar-speed", "bar-speeds", "Speed", "1×"),
    button("bar-link", "Copy a link to this moment", "Copy a link to this moment", "link"),
    button("bar-stop", "Stop the show (ESC)", "Stop the show (the show&#39;s own ESC)", "stop"),
    button("fullscreen", "Full screen (F)", "Full screen (F or F11)", "full"),
    "</div>",
    '<div id="bar-toast" role="status" hidden></div>',
    "</div>",
  ].join("");
  var stage = document.getElementById("stage");
  // The bar and the key help lie in the stage, so that they go with the picture into full
  // screen.
  var holder = document.createElement("div");
  holder.innerHTML = MARKUP;
  while (holder.firstChild) stage.appendChild(holder.firstChild);
  var canvas = document.getElementById("screen");
  var bar = document.getElementById("bar");
  var $ = function (id) { return document.getElementById(id); };
  var playButton = $("bar-play"), timeline = $("bar-timeline"), seek = $("bar-seek");
  var track = $("bar-track"), played = $("bar-played"), marks = $("bar-marks");
  var elapsed = $("bar-elapsed"), total = $("bar-total");
  var chapterButton = $("bar-chapter"), chapterMenu = $("bar-chapters");
  var muteButton = $("bar-mute"), volume = $("bar-volume");
  var speedButton = $("bar-speed"), speedMenu = $("bar-speeds");
  var fullButton = $("fullscreen"), stopButton = $("bar-stop"), linkButton = $("bar-link");
  var toast = $("bar-toast"), preview = $("bar-preview"), previewCanvas = $("bar-preview-image");
  var previewTime = $("bar-preview-time"), previewChapter = $("bar-preview-chapter");
  var help = $("key-help"), helpList = $("key-help-list");
  var previewCtx = previewCanvas.getContext("2d");

  function clock(ms) {
    var s = Math.max(0, Math.floor(ms / 1000));
    var m = Math.floor(s / 60);
    s -= m * 60;
    return m + ":" + (s < 10 ? "0" : "") + s;
  }

  // The chapter at a show time: the last one started by then.
  function chapterAt(ms) {
    var at = -1;
    for (var i = 0; i < P.chapters.length; ++i) {
      if (P.chapters[i].startMs <= ms) at = i;
    }
    return at < 0 ? null : P.chapters[at];
  }

  function describe(ms) {
    var c = chapterAt(ms);
    return clock(ms) + (c ? ", " + c.label : "");
  }

  // ---- showing and hiding ----
  var hideTimer = 0;
  var pointerOver = false;
  var openMenu = null;  // the menu shown, or null

  function mayHide() {
    return !pointerOver && !openMenu && !bar.contains(document.activeElement) && !P.state.paused &&
           !dragging;
  }
  function hide() {
    hideTimer = 0;
    if (!mayHide()) return;
    bar.classList.remove("shown");
    stage.classList.add("still");
    hidePreview();
  }
  function show() {
    if (!P.state.running) return;
    var was = bar.classList.contains("shown");
    bar.classList.add("shown");
    stage.classList.remove("still");
    clearTimeout(hideTimer);
    hideTimer = setTimeout(hide, HIDE_AFTER_MS);
    if (!was) render(P.state);  // the timeline as it stands now
  }

  // The bar lies over the bottom of the picture, wherever the picture is placed.
  function place() {
    var s = stage.getBoundingClientRect();
    var c = canvas.hidden ? s : TarvelScreen.pictureBox();
    var left = Math.max(c.left, s.left), right = Math.min(c.right, s.right);
    var bottom = Math.min(c.bottom, s.bottom);
    bar.style.left = left - s.left + "px";
    bar.style.width = Math.max(0, right - left) + "px";
    bar.style.bottom = s.bottom - bottom + "px";
    bar.classList.toggle("narrow", right - left < 560);
  }

  // ---- what the show reports ----
  var dragging = false;
  var shownSecond = -1, shownLength = -1, shownChapters = null, shownPermille = -1;

  var shownKey = "";
  function render(state) {
    if (bar.hidden !== !state.running) bar.hidden = !state.running;
    if (!state.running) {
      closeMenu();
      bar.classList.remove("shown");
      stage.classList.remove("still");
      help.hidden = true;
      return;
    }
    var length = Math.max(state.lengthMs, 1);
    if (P.chapters !== shownChapters || P.chapters.length !== marks.childNodes.length ||
        length !== shownLength) {
      drawChapters(length);
      shownKey = "";
    }
    // The timeline moves only while it is seen, and in steps of a thousandth of it (a pixel or
    // so): a style changed at every animation frame costs the page a layout at each.
    if (!dragging && bar.classList.contains("shown")) {
      var second = Math.floor(state.showMs / 1000);
      var permille = Math.round((1000 * Math.min(state.showMs, length)) / length);
      if (permille !== shownPermille) {
        shownPermille = permille;
        played.style.width = permille / 10 + "%";
      }
      if (second !== shownSecond || length !== shownLength) {
        shownSecond = second;
        seek.max = String(length);
        seek.value = String(state.showMs);
        seek.setAttribute("aria-valuetext", describe(state.showMs));
        elapsed.textContent = clock(state.showMs);
      }
    }
    if (length !== shownLength) total.textContent = clock(state.lengthMs);
    shownLength = length;
    // The rest changes seldom: only then is it drawn again.
    var key = (state.paused ? "p" : "") + state.chapter + "/" + state.speed + "/" + state.volume +
              (state.muted ? "m" : "") + (state.help ? "h" : "") + (P.helpLines === helpShown);
    if (key === shownKey) return;
    shownKey = key;
    playButton.classList.toggle("paused", !!state.paused);
    playButton.setAttribute("aria-label", state.paused ? "Play (K)" : "Pause (K)");
    playButton.title = state.paused ? "Play (Space or K)" : "Pause (Space or K)";
    var c = P.chapters[state.chapter];
    chapterButton.textContent = c ? c.label : "Chapters";
    chapterButton.setAttribute("aria-label", "Chapter: " + (c ? c.label : "none") + ", menu");
    for (var i = 0; i < chapterMenu.childNodes.length; ++i) {
      chapterMenu.childNodes[i].setAttribute("aria-checked", String(i === state.chapter));
    }
    var speedText = state.speed + "×";
    speedButton.textContent = speedText;
    speedButton.setAttribute("aria-label", "Speed: " + speedText + ", menu");
    for (var j = 0; j < speedMenu.childNodes.length; ++j) {
      speedMenu.childNodes[j].setAttribute("aria-checked", String(SPEEDS[j] === state.speed));
    }
    muteButton.classList.toggle("muted", state.muted || state.volume === 0);
    muteButton.setAttribute("aria-label", state.muted ? "Sound on (M)" : "Mute (M)");
    muteButton.setAttribute("aria-pressed", String(!!state.muted));
    if (document.activeElement !== volume) volume.value = String(state.volume);
    volume.setAttribute("aria-valuetext", state.volume + " %" + (state.muted ? ", muted" : ""));
    renderHelp(state);
    if (state.paused) show();
  }

  function drawChapters(length) {
    shownChapters = P.chapters;
    marks.textContent = "";
    chapterMenu.textContent = "";
    P.chapters.forEach(function (c, i) {
      var mark = document.createElement("span");
      mark.className = "bar-mark";
      mark.style.left = (100 * c.startMs) / length + "%";
      mark.title = c.label;
      mark.dataset.label = c.label;
      marks.appendChild(mark);
      var item = document.createElement("button");
      item.type = "button";
      item.setAttribute("role", "menuitemradio");
      item.innerHTML = "<span></span><span class=\"bar-menu-time\"></span>";
      item.firstChild.textContent = c.label;
      item.lastChild.textContent = clock(c.startMs);
      item.addEventListener("click", function () {
        P.act("seekTo", c.startMs);
        closeMenu(true);
      });
      chapterMenu.appendChild(item);
      if (i === 0) item.tabIndex = 0;
    });
  }

  // ---- the controls ----
  playButton.addEventListener("click", function () { P.act("playPause"); });
  muteButton.addEventListener("click", function () { P.act("mute"); });
  volume.addEventListener("input", function () { P.act("setVolume", +volume.value); });
  stopButton.addEventListener("click", function () { P.stopShow(); });
  linkButton.addEventListener("click", copyLink);
  // fullscreen: page.js binds it to TarvelScreen.toggleFullScreen by its id.
  function fullChanged() {
    var on = TarvelScreen.isFullScreen();
    fullButton.classList.toggle("on", on);
    fullButton.setAttribute("aria-label", on ? "Leave full screen (F)" : "Full screen (F)");
    fullButton.title = on ? "Leave full screen (F or F11)" : "Full screen (F or F11)";
  }
  // The screen tells of every change, the API's and its page-fill fallback's alike.
  TarvelScreen.onFullScreenChange(fullChanged);

  SPEEDS.forEach(function (s) {
    var item = document.createElement("button");
    item.type = "button";
    item.setAttribute("role", "menuitemradio");
    item.textContent = s === 1 ? "1× (normal)" : s + "×";
    item.addEventListener("click", function () {
      P.act("setSpeed", s);
      closeMenu(true);
    });
    speedMenu.appendChild(item);
  });

  function toggleMenu(button, menu) {
    if (openMenu === menu) {
      closeMenu(true);
      return;
    }
    closeMenu();
    openMenu = menu;
    menu.hidden = false;
    button.setAttribute("aria-expanded", "true");
    var items = menu.querySelectorAll("button");
    var current = menu.querySelector("[aria-checked=true]") || items[0];
    if (current) current.focus();
    show();
  }
  function closeMenu(refocus) {
    if (!openMenu) return;
    var button = openMenu === chapterMenu ? chapterButton : speedButton;
    openMenu.hidden = true;
    openMenu = null;
    button.setAttribute("aria-expanded", "false");
    if (refocus) button.focus();
    show();
  }
  chapterButton.addEventListener("click", function () { toggleMenu(chapterButton, chapterMenu); });
  speedButton.addEventListener("click", function () { toggleMenu(speedButton, speedMenu); });
  // A menu closes when the pointer or focus goes elsewhere.
  document.addEventListener("pointerdown", function (e) {
    if (openMenu && !openMenu.contains(e.target) && e.target !== chapterButton &&
        e.target !== speedButton) {
      closeMenu();
    }
  });
  bar.addEventListener("focusout", function (e) {
    if (openMenu && e.relatedTarget && !openMenu.contains(e.relatedTarget) &&
        e.relatedTarget !== chapterButton && e.relatedTarget !== speedButton) {
      closeMenu();
    }
  });

  // Keys on a control are the control's, never the show's (ESC stays the show's): the page
  // hands keys to the show from a listener on the window, so they stop here. Tab moves between
  // the controls; Enter and Space press a button (on a slider they are the show's).
  var BUTTON_KEYS = { Enter: 1, " ": 1 };
  var SLIDER_KEYS = { ArrowLeft: 1, ArrowRight: 1, ArrowUp: 1, ArrowDown: 1, Home: 1, End: 1,
                      PageUp: 1, PageDown: 1 };
  bar.addEventListener("keydown", function (e) {
    if (e.target === bar || e.altKey || e.ctrlKey || e.metaKey) return;
    show();
    if (openMenu && openMenu.contains(e.target) &&
        (e.key === "ArrowDown" || e.key === "ArrowUp" || e.key === "Home" || e.key === "End")) {
      var items = Array.prototype.slice.call(openMenu.querySelectorAll("button"));
      var at = items.indexOf(e.target);
      var to = e.key === "Home" ? 0 : e.key === "End" ? items.length - 1
             : (at + (e.key === "ArrowDown" ? 1 : -1) + items.length) % items.length;
      items[to].focus();
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (e.target === seek && SLIDER_KEYS[e.key]) {
      var now = P.state.showMs, length = P.state.lengthMs;
      var big = Math.max(KEY_SEEK_MS, Math.round(length / 10));
      var by = { ArrowLeft: -KEY_SEEK_MS, ArrowDown: -KEY_SEEK_MS, ArrowRight: KEY_SEEK_MS,
                 ArrowUp: KEY_SEEK_MS, PageDown: -big, PageUp: big }[e.key];
      var to2 = e.key === "Home" ? 0 : e.key === "End" ? Math.max(0, length - 1)
              : Math.min(Math.max(0, now + by), Math.max(0, length - 1));
      P.act("seekTo", to2);
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (e.key === "Tab" || (BUTTON_KEYS[e.key] && e.target.tagName === "BUTTON") ||
        (e.target === volume && SLIDER_KEYS[e.key])) {
      e.stopPropagation();
    }
  });

  // ---- the timeline: click or drag seeks, hovering previews ----
  function msAt(clientX) {
    var r = track.getBoundingClientRect();
    var f = r.width > 0 ? (clientX - r.left) / r.width : 0;
    return Math.round(Math.min(Math.max(f, 0), 1) * Math.max(P.state.lengthMs - 1, 0));
  }
  var dragPointer = null;
  timeline.addEventListener("pointerdown", function (e) {
    if (!P.state.running || e.button !== 0) return;
    e.preventDefault();
    dragging = true;
    dragPointer = e.pointerId;
    try { timeline.setPointerCapture(e.pointerId); } catch (err) {}
    dragTo(e.clientX);
  });
  timeline.addEventListener("pointermove", function (e) {
    if (!P.state.running) return;
    if (dragging && e.pointerId === dragPointer) {
      dragTo(e.clientX);
    } else if (e.pointerType === "mouse") {
      showPreview(e.clientX);
    }
  });
  function endDrag(e, take) {
    if (!dragging || e.pointerId !== dragPointer) return;
    dragging = false;
    dragPointer = null;
    if (take) P.act("seekTo", msAt(e.clientX));
    if (e.pointerType !== "mouse") hidePreview();
    shownSecond = -1;  // the time shown is the show's again
    render(P.state);
    show();
  }
  timeline.addEventListener("pointerup", function (e) { endDrag(e, true); });
  timeline.addEventListener("pointercancel", function (e) { endDrag(e, false); });
  timeline.addEventListener("pointerleave", function (e) {
    if (!dragging && e.pointerType === "mouse") hidePreview();
  });
  function dragTo(x) {
    var ms = msAt(x);
    var length = Math.max(P.state.lengthMs, 1);
    played.style.width = (100 * ms) / length + "%";
    shownPermille = -1;
    seek.value = String(ms);
    elapsed.textContent = clock(ms);
    showPreview(x);
  }

  // The thumbnail of the moment under the pointer, rendered by the show (thumbnails.js) where
  // the page has it; the latest request wins.
  var previewAsked = 0;
  var previewMs = -1;
  function showPreview(clientX) {
    var ms = msAt(clientX);
    var b = bar.getBoundingClientRect();
    var w = preview.offsetWidth || 168;
    var x = Math.min(Math.max(clientX - b.left - w / 2, 4), Math.max(4, b.width - w - 4));
    preview.style.left = x + "px";
    var c = chapterAt(ms);
    previewTime.textContent = clock(ms);
    previewChapter.textContent = c ? c.label : "";
    preview.hidden = false;
    preview.classList.toggle("picture", !!window.TarvelThumbnails);
    if (ms === previewMs || !window.TarvelThumbnails) return;
    previewMs = ms;
    var mine = ++previewAsked;
    Promise.resolve(window.TarvelThumbnails.request(ms)).then(function (got) {
      if (mine !== previewAsked || !got || !got.image || preview.hidden) return;
      previewCtx.imageSmoothingEnabled = true;
      previewCtx.drawImage(got.image, 0, 0, previewCanvas.width, previewCanvas.height);
    }, function () {});
  }
  function hidePreview() {
    preview.hidden = true;
    previewMs = -1;
  }

  // ---- a link to this moment ----
  function linkHere() {
    // The program's own moment, which names the picture shown exactly; the show time before
    // the program has said where it stands.
    var exact = typeof P.linkTime === "function" ? P.linkTime() : null;
    var at = exact !== null ? exact : Math.round(P.state.showMs);
    // The address as it was, but for its time: options alone stay alone (?trace, not ?trace=),
    // and the time reads as typed (1:10.5, not 1%3A10.5).
    var parts = location.search.replace(/^\?/, "").split("&").filter(function (p) {
      return p && !/^t(=|$)/.test(p);
    });
    parts.push("t=" + encodeURIComponent(String(at)).replace(/%3A/gi, ":"));
    return location.origin + location.pathname + "?" + parts.join("&");
  }
  var toastTimer = 0;
  function say(text) {
    toast.textContent = text;
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { toast.hidden = true; }, 2500);
  }
  function copyFallback(text) {
    var box = document.createElement("textarea");
    box.value = text;
    box.setAttribute("readonly", "");
    box.style.position = "fixed";
    box.style.opacity = "0";
    document.body.appendChild(box);
    box.select();
    var ok = false;
    try { ok = document.execCommand("copy"); } catch (e) {}
    document.body.removeChild(box);
    linkButton.focus();
    return ok;
  }
  function copyLink() {
    var text = linkHere();
    var done = function () { say("Link copied: " + clock(P.state.showMs)); };
    var failed = function () {
      say(copyFallback(text) ? "Link copied" : "Copy this link: " + text);
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, failed);
    } else {
      failed();
    }
  }

  // ---- the key help ----
  var helpShown = null;
  function renderHelp(state) {
    var on = !!state.help;
    help.hidden = !on;
    if (!on || helpShown === P.helpLines) return;
    helpShown = P.helpLines;
    helpList.textContent = "";
    (P.helpLines || []).forEach(function (line) {
      var keys = document.createElement("dt");
      keys.textContent = line.keys;
      var does = document.createElement("dd");
      does.textContent = line.does;
      helpList.appendChild(keys);
      helpList.appendChild(does);
    });
  }

  // ---- touch on the picture: a tap pauses or goes on, a double tap at a side seeks ----
  var tapTimer = 0;
  var lastTap = null;  // {at, x, y} of the tap that may be the first of two
  function third(x) {
    var s = stage.getBoundingClientRect(), c = canvas.getBoundingClientRect();
    var left = canvas.hidden ? s.left : Math.max(s.left, c.left);
    var right = canvas.hidden ? s.right : Math.min(s.right, c.right);
    var f = right > left ? (x - left) / (right - left) : 0.5;
    return f < 1 / 3 ? -1 : f > 2 / 3 ? 1 : 0;
  }
  function onPicture(e) { return !bar.contains(e.target) && !help.contains(e.target); }
  stage.addEventListener("touchend", function (e) {
    if (!P.state.running || !onPicture(e) || e.changedTouches.length !== 1) return;
    e.preventDefault();  // no mouse events, click or double click after it
    var t = e.changedTouches[0];
    var now = performance.now();
    var side = third(t.clientX);
    if (lastTap && now - lastTap.at < DOUBLE_TAP_MS && side !== 0 && side === lastTap.side) {
      clearTimeout(tapTimer);
      tapTimer = 0;
      lastTap = { at: now, side: side, seeking: true };  // a third tap seeks again
      P.act("seekBy", side * SEEK_TAP_MS);
      say((side < 0 ? "−" : "+") + SEEK_TAP_MS / 1000 + " s");
      show();
      return;
    }
    if (lastTap && lastTap.seeking && now - lastTap.at < DOUBLE_TAP_MS) return;
    lastTap = { at: now, side: side };
    show();
    clearTimeout(tapTimer);
    tapTimer = setTimeout(function () {
      tapTimer = 0;
      lastTap = null;
      P.act("playPause");
    }, DOUBLE_TAP_MS);
  }, { passive: false });

  // The mouse: movement anywhere shows the bar.
  document.addEventListener("mousemove", function () { show(); });
  stage.addEventListener("mousedown", function (e) { if (onPicture(e)) show(); });
  bar.addEventListener("pointerenter", function (e) {
    if (e.pointerType === "mouse") pointerOver = true;
  });
  bar.addEventListener("pointerleave", function (e) {
    if (e.pointerType !== "mouse") return;
    pointerOver = false;
    show();
  });
  bar.addEventListener("focusin", show);
  bar.addEventListener("focusout", function () { setTimeout(show, 0); });

  // ---- the system's media controls ----
  var session = navigator.mediaSession;
  var told = { chapter: null, state: null, paused: null, speed: null, lengthMs: null, at: 0,
               ms: 0 };
  function media(state) {
    if (!session || !state.running) return;
    var c = P.chapters[state.chapter];
    var label = c ? c.label : "";
    if (label !== told.chapter && typeof MediaMetadata === "function") {
      told.chapter = label;
      session.metadata = new MediaMetadata({ title: label || TITLE, artist: TITLE, album: TITLE });
    }
    var playing = state.paused ? "paused" : "playing";
    if (playing !== told.state) {
      told.state = playing;
      session.playbackState = playing;
    }
    // The position only where the system's own extrapolation would go wrong: a pause, a new
    // speed or length, a jump.
    var now = performance.now();
    var expected = told.ms + (told.paused ? 0 : (now - told.at) * told.speed);
    if (session.setPositionState && state.lengthMs > 0 &&
        (state.paused !== told.paused || state.speed !== told.speed ||
         state.lengthMs !== told.lengthMs || Math.abs(expected - state.showMs) > 1000)) {
      told.paused = state.paused;
      told.speed = state.speed;
      told.lengthMs = state.lengthMs;
      told.at = now;
      told.ms = state.showMs;
      try {
        session.setPositionState({ duration: state.lengthMs / 1000,
                                   position: Math.min(state.showMs, state.lengthMs) / 1000,
                                   playbackRate: state.speed });
      } catch (e) {}
    }
  }
  function ended() {
    if (!session) return;
    session.playbackState = "none";
    told.state = told.chapter = told.paused = null;
  }
  function offsetMs(d) { return Math.round(((d && d.seekOffset) || SEEK_TAP_MS / 1000) * 1000); }
  if (session) {
    var handlers = {
      play: function () { if (P.state.paused) P.act("playPause"); },
      pause: function () { if (!P.state.paused) P.act("playPause"); },
      seekbackward: function (d) { P.act("seekBy", -offsetMs(d)); },
      seekforward: function (d) { P.act("seekBy", offsetMs(d)); },
      seekto: function (d) { P.act("seekTo", Math.round(d.seekTime * 1000)); },
      previoustrack: function () { P.act("previousChapter"); },
      nexttrack: function () { P.act("nextChapter"); },
    };
    Object.keys(handlers).forEach(function (name) {
      try { session.setActionHandler(name, handlers[name]); } catch (e) {}
    });
  }

  var wasRunning = false;
  P.onChange(function (state) {
    render(state);
    media(state);
    if (state.running && !wasRunning) {
      place();
      show();
    } else if (!state.running && wasRunning) {
      ended();
    }
    wasRunning = state.running;
  });
  addEventListener("resize", place);
  TarvelScreen.onPlaced(place);
  fullChanged();
  render(P.state);

  return { show: show, place: place, linkHere: linkHere, clock: clock };
})();
