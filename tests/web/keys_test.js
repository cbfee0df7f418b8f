// The page's keyboard against the window's key codes (machines/window/sdl_keys.cpp): the keys a
// visitor can press, and those that must never reach the show; and the keys as the window's key
// table of the controls reads them (player/controls.h).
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
  [" ", {}, { code: 32, scan: 0 }],
  ["a", {}, { code: 97, scan: 0 }],
  ["A", { shiftKey: true }, { code: 65, scan: 0 }],
  ["7", {}, { code: 55, scan: 0 }],
  ["~", { shiftKey: true }, { code: 126, scan: 0 }],
  // Extended keys: 0 and the scan code.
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
                           ["F13", {}], ["CapsLock", {}], ["é", {}], ["Unidentified", {}],
                           ["Tab", {}], ["Tab", { shiftKey: true }]]) {
  assert.strictEqual(stroke(key, mods), null, `${key} ${JSON.stringify(mods)}`);
}
assert.ok(keys.isFullScreenToggle(down("F11")));
assert.ok(keys.isFullScreenToggle(down("Enter", { altKey: true })));
assert.ok(!keys.isFullScreenToggle(down("Enter")));
// The named keys in the order of the key table's NamedKey, which the program numbers them by.
const fs = require("fs");
const header = fs.readFileSync(path.join(__dirname, "..", "..", "player", "controls.h"), "utf8");
const body = /enum class NamedKey[^{]*\{([^}]*)\}/.exec(header)[1];
const enumNames = body.replace(/\/\/.*$/gm, "").split(",").map((s) => s.trim()).filter(Boolean);
assert.strictEqual(keys.NAMED.length, enumNames.length, "one name for each NamedKey");
const asTable = { "": "kNone", ArrowLeft: "kLeft", ArrowRight: "kRight", ArrowUp: "kUp",
                  ArrowDown: "kDown", MediaTrackPrevious: "kMediaPrevious",
                  MediaTrackNext: "kMediaNext" };
keys.NAMED.forEach((name, i) => {
  assert.strictEqual(asTable[name] || "k" + name, enumNames[i], `NamedKey ${i}`);
});

// Keys as the key table reads them: the character without Shift (letters in lower case), the
// named key's number, shift; none with Ctrl, Alt or the system key, or for keys of neither kind.
function control(key, mods) {
  return keys.controlKeyFor(down(key, mods));
}
const N = (name) => keys.NAMED.indexOf(name);
for (const [key, mods, want] of [
  [" ", {}, { character: 32, named: 0, shift: false }],
  ["K", { shiftKey: true }, { character: 107, named: 0, shift: true }],
  ["f", {}, { character: 102, named: 0, shift: false }],
  ["[", {}, { character: 91, named: 0, shift: false }],
  ["?", { shiftKey: true }, { character: 63, named: 0, shift: true }],
  ["ArrowLeft", { shiftKey: true }, { character: 0, named: N("ArrowLeft"), shift: true }],
  ["PageDown", {}, { character: 0, named: N("PageDown"), shift: false }],
  ["Pause", {}, { character: 0, named: N("Pause"), shift: false }],
  ["MediaPlayPause", {}, { character: 0, named: N("MediaPlayPause"), shift: false }],
  ["MediaTrackNext", {}, { character: 0, named: N("MediaTrackNext"), shift: false }],
]) {
  assert.deepStrictEqual(control(key, mods), want, `${key} ${JSON.stringify(mods)}`);
}
for (const [key, mods] of [["k", { ctrlKey: true }], ["ArrowLeft", { altKey: true }],
                           ["f", { metaKey: true }], ["Shift", {}], ["Escape", {}], ["Tab", {}],
                           ["é", {}], ["F11", {}]]) {
  assert.strictEqual(control(key, mods), null, `${key} ${JSON.stringify(mods)}`);
}
console.log("keys: all cases pass");
