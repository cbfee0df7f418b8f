// The browser's side of the web machine: what the program calls, handed to the page's hooks
// (Module.hooks, set by web/page.js). The two that wait return to the browser through Asyncify
// and resume the show from there.
mergeInto(LibraryManager.library, {
  // Resumes at the page's next animation frame.
  tarvel_wait_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['hooks'].nextFrame(wakeUp);
    });
  },
  // Resumes after ms milliseconds, or after one turn of the event loop for 0.
  tarvel_yield: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      Module['hooks'].later(ms, wakeUp);
    });
  },
  tarvel_present: function(rgba, showMs) {
    Module['hooks'].present(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4), showMs);
  },
  // The picture as 640x480 palette indices and its 16 colours as bytes R, G, B, A; same: the
  // picture is the one of the snapshot before.
  tarvel_snapshot: function(showMs, indices, palette, same) {
    Module['hooks'].snapshot(showMs, HEAPU8.subarray(indices, indices + 640 * 480),
                             HEAPU8.subarray(palette, palette + 64), same != 0);
  },
  // One typed key: its code and scan code (code | scan << 8) and when it came, on the page's
  // clock (performance.now()); 0 when none waits.
  tarvel_take_key: function(codeScan, atMs) {
    var k = Module['hooks'].takeKey();
    if (!k) return 0;
    HEAP32[codeScan >> 2] = k.code | (k.scan << 8);
    HEAPF64[atMs >> 3] = k.at;
    return 1;
  },
  tarvel_frame: function(showMs, refresh, wallMs) {
    Module['hooks'].frame(showMs, refresh, wallMs);
  },
  // lateMs: how long after its deadline the wait ended, in wall ms.
  tarvel_wait_ended: function(endMs, wallMs, lateMs) {
    Module['hooks'].waitEnded(endMs, wallMs, lateMs);
  },
  tarvel_reanchored: function(showMs, behindMs) {
    Module['hooks'].reanchored(showMs, behindMs);
  },
  // A typed key was handed to the show, which counts it at show time showMs.
  tarvel_key_arrived: function(codeScan, showMs) {
    Module['hooks'].keyArrived(codeScan & 255, codeScan >> 8, showMs);
  },
  // How long the page was hidden since the last call, in ms: show time stood still for it.
  tarvel_hidden_ms: function() {
    return Module['hooks'].hiddenMs();
  },
  tarvel_screen: function(open) {
    Module['hooks'].screen(open != 0);
  },
  tarvel_audio_open: function() {
    return Module['hooks'].audioOpen() ? 1 : 0;
  },
  tarvel_audio_close: function() {
    Module['hooks'].audioClose();
  },
  tarvel_ended: function(code) {
    Module['hooks'].ended(code);
  },
  // The player's next request (web/player.js's act): its name into name (capacity bytes) and
  // its amount; 0 when none waits.
  tarvel_take_request: function(name, capacity, amount) {
    var r = Module['hooks'].takeRequest();
    if (!r) return 0;
    stringToUTF8(String(r.name), name, capacity);
    HEAPF64[amount >> 3] = +r.amount || 0;
    return 1;
  },
  // The chapters and the key help, one by one, then the start of the player with the show's
  // length.
  tarvel_player_chapter: function(name, label, startMs, endMs) {
    (Module['playerChapters'] = Module['playerChapters'] || []).push(
        { name: UTF8ToString(name), label: UTF8ToString(label), startMs: startMs, endMs: endMs });
  },
  tarvel_player_help_line: function(keys, does) {
    (Module['playerHelp'] = Module['playerHelp'] || []).push(
        { keys: UTF8ToString(keys), does: UTF8ToString(does) });
  },
  tarvel_player_begin: function(lengthMs) {
    Module['hooks'].playerBegin(Module['playerChapters'] || [], Module['playerHelp'] || [],
                                lengthMs);
    Module['playerChapters'] = [];
    Module['playerHelp'] = [];
  },
  // At every animation frame: the fields as they are, no object made for them.
  tarvel_player_state: function(showMs, paused, speed, volume, muted, chapter, help, linkMs) {
    Module['hooks'].playerState(showMs, paused != 0, speed, volume, muted != 0, chapter,
                                help != 0, linkMs);
  },
});
