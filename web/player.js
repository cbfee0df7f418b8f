// The player's side of the page: what the page's controls (the bar, the keys, touch, the
// system's media keys) ask of the running show, and what the show tells them back. The program
// takes the requests at its next look (web_machine.cpp), acts on them as the native window does
// (player/), and reports its state at every animation frame.
//
//   TarvelPlayer.act(name, amount)  a control: "playPause", "seekBy" (ms), "step" (-1 or 1),
//                                   "previousChapter", "nextChapter", "seekToTenth" (0-9),
//                                   "slower", "faster", "normalSpeed", "volumeDown", "volumeUp",
//                                   "mute", "seekTo" (ms), "setVolume" (0-100), "setSpeed"
//                                   (a factor of the run's speed, one of the speed steps)
//   TarvelPlayer.stopShow()         the show's own ESC, read at its next check
//   TarvelPlayer.state              { running, showMs, lengthMs, paused, speed, volume, muted,
//                                     chapter (index into chapters, -1 before a run),
//                                     help (the key help shown: "help" or F1, ? toggle it, the
//                                     next key ends it) }
//   TarvelPlayer.chapters           [{ name, label, startMs, endMs }], the show's table
//   TarvelPlayer.helpLines          [{ keys, does }], the window's key help (player/controls.h)
//   TarvelPlayer.linkTime()         the ?t= value that starts the show on the picture shown now
//                                   (m:ss.mmm; null before a run)
//   TarvelPlayer.onChange(f)        f(state) after every change of the state
// The controls also take "help" (the key help on and off).
"use strict";

var TarvelPlayer = (function () {
  var requests = [];  // {name, amount} not yet taken by the program
  var listeners = [];
  var state = { running: false, showMs: 0, lengthMs: 0, paused: false, speed: 1, volume: 100,
                muted: false, chapter: -1, help: false };
  var chapters = [];
  var helpLines = [];
  var linkMs = null;  // the millisecond a start shows the picture shown with (the program's)

  function act(name, amount) {
    if (!state.running) return;
    requests.push({ name: name, amount: amount || 0 });
  }

  function setChapters(list) {
    chapters.length = 0;
    Array.prototype.push.apply(chapters, list);
  }

  function changed() {
    for (var i = 0; i < listeners.length; ++i) listeners[i](state);
  }

  // The state's fields from fields; the listeners told when one changed.
  function update(fields) {
    var any = false;
    for (var k in fields) {
      if (state[k] !== fields[k]) {
        state[k] = fields[k];
        any = true;
      }
    }
    if (any) changed();
  }

  // m:ss.mmm without the zeros that end it, as a show time is written (1:23.5).
  function showTime(ms) {
    var s = Math.floor(ms / 1000), rest = ms % 1000;
    var text = Math.floor(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + (s % 60);
    if (rest) text += "." + String(1000 + rest).slice(1).replace(/0+$/, "");
    return text;
  }

  return {
    act: act,
    stopShow: function () {},  // the page's boot sets it: it types ESC for the show
    state: state,
    chapters: chapters,
    helpLines: helpLines,
    linkTime: function () { return linkMs === null ? null : showTime(linkMs); },
    onChange: function (f) { listeners.push(f); },
    // For the page's boot and the program's hooks:
    takeRequest: function () { return requests.shift() || null; },
    update: update,
    // The program's start of a run: the chapters, the key help and the show's length.
    begin: function (list, help, lengthMs) {
      requests.length = 0;
      helpLines.length = 0;
      Array.prototype.push.apply(helpLines, help);
      setChapters(list);
      linkMs = 0;
      update({ running: true, lengthMs: lengthMs, showMs: 0, paused: false, speed: 1,
               chapter: 0, help: false });
      changed();
    },
    // The program's state at a frame, with the link's millisecond. Mostly only the show time
    // has moved: that is looked at first, without an object of the fields.
    report: function (showMs, paused, speed, volume, muted, chapter, help, link) {
      linkMs = link;
      var s = state;
      if (s.paused === paused && s.speed === speed && s.volume === volume &&
          s.muted === muted && s.chapter === chapter && s.help === help) {
        if (s.showMs === showMs) return;
        s.showMs = showMs;
        changed();
        return;
      }
      update({ showMs: showMs, paused: paused, speed: speed, volume: volume, muted: muted,
               chapter: chapter, help: help });
    },
    setChapters: function (list) {
      setChapters(list);
      changed();
    },
    clear: function () { requests.length = 0; },
  };
})();
