// The page's keyboard as the show's PC keyboard: the same codes the window gives. A key is a
// character code, or 0 with the scan code of an extended key. F11 and Alt+Enter toggle full
// screen and never reach the show; Tab moves the focus on the page, as it does everywhere.
//
// Before that, a key may be a control of the player: controlKeyFor gives it in the terms of the
// window's key table (player/controls.h's ControlKey), and the program says whether it is one.
"use strict";

var TarvelKeys = (function () {
  var EXTENDED = {
    F12: 134, Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
  };

  function isFullScreenToggle(e) {
    return e.key === "F11" || (e.key === "Enter" && e.altKey);
  }

  // {code, scan} for a keydown event, or null for a key the show never sees.
  function strokeFor(e) {
    if (isFullScreenToggle(e)) return null;
    var k = e.key;
    var f = /^F([0-9]{1,2})$/.exec(k);
    if (f && +f[1] >= 1 && +f[1] <= 10) return { code: 0, scan: 58 + +f[1] };
    switch (k) {
      case "Escape": return { code: 27, scan: 0 };
      case "Enter": return { code: 13, scan: 0 };
      case "Backspace": return { code: 8, scan: 0 };
    }
    // The keypad's keys with Num Lock off arrive as these names too.
    if (Object.prototype.hasOwnProperty.call(EXTENDED, k)) return { code: 0, scan: EXTENDED[k] };
    // Text: one printable ASCII character, not a shortcut.
    if (k.length === 1 && !e.ctrlKey && !e.metaKey) {
      var c = k.charCodeAt(0);
      if (c >= 0x20 && c < 0x7f) return { code: c, scan: 0 };
    }
    return null;
  }

  // The named keys of the key table, numbered as player/controls.h's NamedKey (kNone is 0).
  var NAMED = ["", "ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "PageUp", "PageDown", "Home",
               "Backspace", "F1", "PrintScreen", "Pause", "MediaPlayPause", "MediaTrackPrevious",
               "MediaTrackNext"];

  // {character, named, shift} for a keydown event: the character code (lower-case letters; the
  // layout gives the symbol of a shifted key, which the table reads with shift) or the named
  // key's number, or null for a key that is no control whatever (pressed with Ctrl, Alt or the
  // system key, which the browser and the system keep; or neither kind).
  function controlKeyFor(e) {
    if (e.ctrlKey || e.altKey || e.metaKey) return null;
    var k = e.key;
    var named = NAMED.indexOf(k);
    if (named > 0) return { character: 0, named: named, shift: !!e.shiftKey };
    if (k.length !== 1) return null;
    var c = k.toLowerCase().charCodeAt(0);
    if (c < 0x20 || c >= 0x7f) return null;
    return { character: c, named: 0, shift: !!e.shiftKey };
  }

  return { strokeFor: strokeFor, isFullScreenToggle: isFullScreenToggle,
           controlKeyFor: controlKeyFor, NAMED: NAMED };
})();

if (typeof module !== "undefined") module.exports = TarvelKeys;
