// The page's keyboard against the window's key codes (machines/window/sdl_keys.cpp): the keys a
// visitor can press, and those that must never reach the show.
//
//   node tests/web/keys_test.js
"use strict";

const assert = require("assert");
const path = require("path");
const keys = require(path.join(__dirname, "..", "..", "web", "keys.js"));

function down(key, mods) {
  return Object.assign({ key: key, shiftKey: false, ctrlKey: false, altKey: false,
                         metaKey: false }, mods || {});
}
function stroke(key, mods) {
  return keys.strokeFor(down(key, mods));
}

const cases = [
  // Character keys of the PC: their codes.
  ["Escape", {}, { code: 27, scan: 0 }],
  ["Enter", {}, { code: 13, scan: 0 }],
  ["Backspace", {}, { code: 8, scan: 0 }],
  ["Tab", {}, { code: 9, scan: 0 }],
  [" ", {}, { code: 32, scan: 0 }],
  ["a", {}, { code: 97, scan: 0 }],
  ["A", { shiftKey: true }, { code: 65, scan: 0 }],
  ["7", {}, { code: 55, scan: 0 }],
  ["~", { shiftKey: true }, { code: 126, scan: 0 }],
  // Extended keys: 0 and the scan code.
  ["Tab", { shiftKey: true }, { code: 0, scan: 15 }],
  ["F1", {}, { code: 0, scan: 59 }],
  ["F10", {}, { code: 0, scan: 68 }],
  ["F12", {}, { code: 0, scan: 134 }],
  ["Home", {}, { code: 0, scan: 71 }],
  ["ArrowUp", {}, { code: 0, scan: 72 }],
  ["PageUp", {}, { code: 0, scan: 73 }],
  ["ArrowLeft", {}, { code: 0, scan: 75 }],
  ["ArrowRight", {}, { code: 0, scan: 77 }],
  ["End", {}, { code: 0, scan: 79 }],
  ["ArrowDown", {}, { code: 0, scan: 80 }],
  ["PageDown", {}, { code: 0, scan: 81 }],
  ["Insert", {}, { code: 0, scan: 82 }],
  ["Delete", {}, { code: 0, scan: 83 }],
];
for (const [key, mods, want] of cases) {
  assert.deepStrictEqual(stroke(key, mods), want, `${key} ${JSON.stringify(mods)}`);
}

// Full screen toggles, modifiers alone, shortcuts and keys the PC had no code for: nothing.
for (const [key, mods] of [["F11", {}], ["Enter", { altKey: true }], ["Shift", {}],
                           ["Control", {}], ["a", { ctrlKey: true }], ["c", { metaKey: true }],
                           ["F13", {}], ["CapsLock", {}], ["é", {}], ["Unidentified", {}]]) {
  assert.strictEqual(stroke(key, mods), null, `${key} ${JSON.stringify(mods)}`);
}
assert.ok(keys.isFullScreenToggle(down("F11")));
assert.ok(keys.isFullScreenToggle(down("Enter", { altKey: true })));
assert.ok(!keys.isFullScreenToggle(down("Enter")));
console.log("keys: all cases pass");
