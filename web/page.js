// The page's part: the module's arguments (live, or ?replay for the scripted run) and the keys
// and mouse queued for the module as Windows virtual keys (0: the left button), which the module
// takes at every frame (browser_input.cpp).
'use strict';

const keyCodes = {
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Escape: 0x1B, Space: 0x20,
  Enter: 0x0D, Backspace: 0x08, Tab: 0x09, Minus: 0xBD, Equal: 0xBB, Backquote: 0xC0,
};

function virtualKey(code) {
  if (code in keyCodes) return keyCodes[code];
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1].charCodeAt(0);
  m = /^Digit([0-9])$/.exec(code);
  if (m) return m[1].charCodeAt(0);
  m = /^F([0-9]{1,2})$/.exec(code);
  if (m && +m[1] >= 1 && +m[1] <= 12) return 0x6F + +m[1];
  return 0;
}

var Module = {
  arguments: new URLSearchParams(location.search).has('replay') ? ['--replay'] : [],
  blitfieldInput: [],
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};

function queueKey(event, down) {
  const vk = virtualKey(event.code);
  if (vk === 0) return;
  event.preventDefault();  // no page scrolling by the arrows and the space bar
  if (!event.repeat) Module.blitfieldInput.push([vk, down]);
}

window.addEventListener('keydown', (e) => queueKey(e, true));
window.addEventListener('keyup', (e) => queueKey(e, false));
window.addEventListener('DOMContentLoaded', () => {
  const screen = document.getElementById('screen');
  screen.addEventListener('mousedown', (e) => {
    if (e.button === 0) Module.blitfieldInput.push([0, true]);
  });
  window.addEventListener('mouseup', (e) => {
    if (e.button === 0) Module.blitfieldInput.push([0, false]);
  });
  screen.focus();
});
