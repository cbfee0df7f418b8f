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
//                                     chapter (index into chapters, -1 before a run) }
//   TarvelPlayer.chapters           [{ name, label, startMs, endMs }], the show's table
//   TarvelPlayer.onChange(f)        f(state) after every change of the state
"use strict";

var TarvelPlayer = (function () {
  var requests = [];  // {name, amount} not yet taken by the program
  var listeners = [];
  var state = { running: false, showMs: 0, lengthMs: 0, paused: false, speed: 1, volume: 100,
                muted: false, chapter: -1 };
  var chapters = [];

  function act(name, amount) {
    if (!state.running) return;
    requests.push({ name: name, amount: amount || 0 });
  }

  function changed() {
    for (var i = 0; i < listeners.length; ++i) listeners[i](state);
  }

  return {
    act: act,
    stopShow: function () {},  // the page's boot sets it: it types ESC for the show
    state: state,
    chapters: chapters,
    onChange: function (f) { listeners.push(f); },
    // For the page's boot and the program's hooks:
    takeRequest: function () { return requests.shift() || null; },
    update: function (fields) {
      var any = false;
      for (var k in fields) {
        if (state[k] !== fields[k]) {
          state[k] = fields[k];
          any = true;
        }
      }
      if (any) changed();
    },
    setChapters: function (list) {
      chapters.length = 0;
      Array.prototype.push.apply(chapters, list);
      changed();
    },
    clear: function () { requests.length = 0; },
  };
})();
