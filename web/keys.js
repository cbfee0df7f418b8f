// The page's keyboard as the show's PC keyboard: the same codes the window gives. A key is a
// character code, or 0 with the scan code of an extended key. F11 and Alt+Enter toggle full
// screen and never reach the show.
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
      case "Tab": return e.shiftKey ? { code: 0, scan: 15 } : { code: 9, scan: 0 };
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

  return { strokeFor: strokeFor, isFullScreenToggle: isFullScreenToggle };
})();

if (typeof module !== "undefined") module.exports = TarvelKeys;
