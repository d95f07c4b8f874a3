// The demo's page in headless Chromium, driven through its DevTools protocol:
//   1. the scripted run (index.html?replay) ends after frame 300 with the canvas equal, pixel for
//      pixel, to the native headless demo's demo.png of the same run;
//   2. played live (index.html), an arrow key held through Input.dispatchKeyEvent moves the
//      player and changes the picture, and Escape ends the game.
// The page is served by the static server scripts/web --serve uses (python3 -m http.server).
//   node tests/web/browser_test.mjs PAGE_DIR DEMO_PNG [SCREENSHOT_PNG]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';

const [pageDir, demoPng, screenshotPng] = process.argv.slice(2);
if (!pageDir || !demoPng) {
  console.error('usage: browser_test.mjs PAGE_DIR DEMO_PNG [SCREENSHOT_PNG]');
  process.exit(2);
}
const children = [];
const profile = mkdtempSync(join(tmpdir(), 'blitfield-chromium-'));

function fail(message) {
  throw new Error(message);
}

let browserPipe = null;

// Closes Chromium (through DevTools, then its whole process group if it lingers) and the server.
async function finish(code) {
  if (browserPipe) {
    await Promise.race([send(browserPipe, 'Browser.close', {}).catch(() => {}), sleep(5000)]);
  }
  for (const child of children) {
    if (child.exitCode !== null || child.signalCode !== null) continue;
    const exited = new Promise((resolve) => child.once('exit', resolve));
    if (child.spawnargs[0] !== 'python3') await Promise.race([exited, sleep(5000)]);
    try {
      process.kill(-child.pid, 'SIGKILL');  // its own group: Chromium's helpers too
    } catch {
      // already gone
    }
    await Promise.race([exited, sleep(5000)]);
  }
  try {
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  } catch (e) {
    console.error(`browser test: could not remove ${profile}: ${e.message}`);
  }
  process.exit(code);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts a program and resolves with the first match of `pattern` in its output.
function startAndWait(command, args, pattern, what) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    children.push(child);
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${seen}`)), 30000);
    const look = (chunk) => {
      seen += chunk;
      const m = pattern.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout.on('data', look);
    child.stderr.on('data', look);
    child.on('exit', (code) => reject(new Error(`${what} exited (${code}): ${seen}`)));
  });
}

// ---- PNG: 8-bit RGB or RGBA, not interlaced, as libpng writes demo.png ----

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

function decodePng(bytes) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error('unsupported PNG');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3), row = Buffer.alloc(stride);
  let prior = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1);
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = prior[i];
      const c = i >= channels ? prior[i - channels] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      row[i] = (line[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) row.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    prior = Buffer.from(row);
  }
  return { width, height, rgb };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function chunk(type, body) {
  const head = Buffer.alloc(8), tail = Buffer.alloc(4);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  let c = 0xFFFFFFFF;
  for (const b of Buffer.concat([head.subarray(4), body])) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  tail.writeUInt32BE((c ^ 0xFFFFFFFF) >>> 0, 0);
  return Buffer.concat([head, body, tail]);
}

// The canvas as a PNG, for a look at what differs.
function encodePng({ width, height, rgb }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; ++y) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// ---- DevTools ----

class Page {
  constructor(pipe, sessionId) {
    this.pipe = pipe;
    this.sessionId = sessionId;
  }
  async evaluate(expression) {
    const r = await send(this.pipe, 'Runtime.evaluate',
                         { expression, returnByValue: true, awaitPromise: true }, this.sessionId);
    if (r.exceptionDetails) throw new Error(`page: ${JSON.stringify(r.exceptionDetails)}`);
    return r.result.value;
  }
  command(method, params = {}) { return send(this.pipe, method, params, this.sessionId); }
  async waitFor(expression, what, ms = 120000) {
    const until = Date.now() + ms;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await sleep(100);
    }
  }
  status() { return this.evaluate('window.blitfield || null'); }
  async key(type, key, vk) {
    await this.command('Input.dispatchKeyEvent',
                       { type, key, code: key, windowsVirtualKeyCode: vk, nativeVirtualKeyCode: vk });
  }
  async open(url) {
    await this.command('Page.navigate', { url });
    await this.waitFor('window.blitfield && window.blitfield.frame > 0', `the first frames of ${url}`);
  }
}

// What the page wrote to its error console (the module's stderr: a host report that is not
// clean, a failed start) or threw: any of it fails the test.
const pageErrors = [];
function noPageErrors(when) {
  if (pageErrors.length > 0) fail(`${when}, the page reported: ${pageErrors.join('; ')}`);
}

// The DevTools protocol over Chromium's pipe (--remote-debugging-pipe: it reads commands from its
// fd 3 and writes to its fd 4, each message JSON ended by a NUL), which needs no WebSocket client.
let nextId = 1;
const pending = new Map();
function send(pipe, method, params, sessionId) {
  const id = nextId++;
  pipe.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject, method }));
}

function receive(message) {
  if (message.method === 'Runtime.consoleAPICalled') {
    const text = message.params.args.map((a) => a.value).join(' ');
    console.log(`page: ${text}`);
    if (message.params.type === 'error') pageErrors.push(text);
  } else if (message.method === 'Runtime.exceptionThrown') {
    const details = message.params.exceptionDetails;
    console.log(`page threw: ${details.text} ${details.exception?.description ?? ''}`);
    pageErrors.push(details.text);
  }
  const waiting = pending.get(message.id);
  if (!waiting) return;
  pending.delete(message.id);
  if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
  else waiting.resolve(message.result);
}

function startChromium(flags) {
  const child = spawn(process.env.CHROMIUM || 'chromium', flags,
                      { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
  children.push(child);
  let errors = '', buffered = '';
  child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  child.stdio[4].on('data', (chunk) => {
    buffered += chunk;
    for (let end = buffered.indexOf('\0'); end >= 0; end = buffered.indexOf('\0')) {
      receive(JSON.parse(buffered.slice(0, end)));
      buffered = buffered.slice(end + 1);
    }
  });
  child.on('exit', (code) => {
    for (const [, waiting] of pending) waiting.reject(new Error(`Chromium exited (${code}): ${errors}`));
    pending.clear();
  });
  return child.stdio[3];
}

// The canvas's pixels, RGB, as the page's 2-D context holds them.
async function canvasPixels(page) {
  const value = await page.evaluate(`(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
    return { width: c.width, height: c.height, rgb: btoa(s) };
  })()`);
  return { width: value.width, height: value.height, rgb: Buffer.from(value.rgb, 'base64') };
}

function compare(canvas, expected) {
  if (canvas.width !== expected.width || canvas.height !== expected.height) {
    return `canvas ${canvas.width} x ${canvas.height}, demo.png ${expected.width} x ${expected.height}`;
  }
  let differing = 0, first = -1;
  const box = [Infinity, Infinity, -1, -1];
  for (let i = 0; i < expected.rgb.length; i += 3) {
    if (canvas.rgb.compare(expected.rgb, i, i + 3, i, i + 3) !== 0) {
      if (first < 0) first = i / 3;
      ++differing;
      const px = (i / 3) % expected.width, py = Math.floor(i / 3 / expected.width);
      box.splice(0, 4, Math.min(box[0], px), Math.min(box[1], py), Math.max(box[2], px),
                 Math.max(box[3], py));
    }
  }
  if (differing === 0) return null;
  const x = first % expected.width, y = Math.floor(first / expected.width);
  return `${differing} pixels differ, within ${box[0]},${box[1]} to ${box[2]},${box[3]}; ` +
         `the first at ${x},${y}: canvas ` +
         `${[...canvas.rgb.subarray(first * 3, first * 3 + 3)]}, demo.png ` +
         `${[...expected.rgb.subarray(first * 3, first * 3 + 3)]}`;
}

async function scriptedRun(page, base) {
  await page.open(`${base}/index.html?replay`);
  const status = await page.waitFor('window.blitfield && window.blitfield.done && window.blitfield',
                                    'the end of the scripted run');
  if (status.frame !== 300) fail(`the scripted run ended after ${status.frame} frames, not 300`);
  const canvas = await canvasPixels(page);
  const difference = compare(canvas, decodePng(readFileSync(demoPng)));
  if (difference) {
    const kept = join(tmpdir(), 'blitfield-web-canvas.png');
    writeFileSync(kept, encodePng(canvas));
    fail(`the canvas after frame 300 (${kept}) is not ${demoPng}: ${difference}`);
  }
  noPageErrors('in the scripted run');
  console.log(`scripted run: 300 frames, the canvas equals ${demoPng}`);
  console.log(`  ${status.line}`);
  if (screenshotPng) {
    const shot = await page.command('Page.captureScreenshot', { format: 'png' });
    writeFileSync(screenshotPng, Buffer.from(shot.data, 'base64'));
    console.log(`wrote ${screenshotPng}`);
  }
}

async function livePlay(page, base) {
  await page.open(`${base}/index.html`);
  const waitFrames = async (n) => {
    const from = (await page.status()).frame;
    await page.waitFor(`window.blitfield.frame >= ${from + n}`, `${n} more live frames`, 30000);
    return page.status();
  };
  const before = await waitFrames(5);
  const pictureBefore = await canvasPixels(page);
  await page.key('keyDown', 'ArrowRight', 0x27);
  await waitFrames(20);
  await page.key('keyUp', 'ArrowRight', 0x27);
  const after = await waitFrames(2);
  if (!(after.playerX > before.playerX)) {
    fail(`the right arrow did not move the player: x ${before.playerX} then ${after.playerX}`);
  }
  if (!compare(await canvasPixels(page), pictureBefore)) fail('the canvas did not change');
  console.log(`live: the right arrow moved the player from x ${before.playerX} to ${after.playerX}`);
  await page.key('keyDown', 'Escape', 0x1B);
  await page.key('keyUp', 'Escape', 0x1B);
  await page.waitFor('window.blitfield.done', 'the end of the game on Escape', 30000);
  noPageErrors('in the live game');
  console.log(`live: Escape ended the game after frame ${(await page.status()).frame}`);
}

async function main() {
  const port = await startAndWait('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
                                              '--directory', pageDir, '0'],
                                  /port (\d+)/, 'the static server');
  const flags = ['--headless', '--disable-gpu', '--remote-debugging-pipe',
                 `--user-data-dir=${profile}`, '--no-first-run',
                 '--hide-scrollbars', 'about:blank'];
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  const pipe = startChromium(flags);
  browserPipe = pipe;
  const { targetId } = await send(pipe, 'Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send(pipe, 'Target.attachToTarget', { targetId, flatten: true });
  const page = new Page(pipe, sessionId);
  await page.command('Runtime.enable');
  await page.command('Page.enable');
  await page.command('Emulation.setDeviceMetricsOverride',
                     { width: 900, height: 780, deviceScaleFactor: 1, mobile: false });
  const base = `http://127.0.0.1:${port}`;
  await scriptedRun(page, base);
  await livePlay(page, base);
  console.log('browser test: passed');
  finish(0);
}

for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => finish(1));
main().catch((e) => {
  console.error(`browser test: FAILED: ${e.message}`);
  finish(1);
});
