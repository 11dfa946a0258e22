// The game's page in headless Chromium, driven through its debugging protocol (node's own
// WebSocket; no package): the start screen on the canvas is the native start screen, pixel for
// pixel; a click on START starts a game, and a move played with the mouse shows on the board.
//
// usage: node --experimental-websocket browser_test.mjs PAGE_DIR NATIVE_REPLAY NATIVE_DIR SERVER
//   PAGE_DIR       build-web/page (the page as scripts/web.sh serves it)
//   NATIVE_REPLAY  the native zolbax-replay, run in NATIVE_DIR (which holds data/)
//   SERVER         scripts/serve_web.py
// Exits 0 when every check passed, 1 on a failed check, 77 (skipped) when there is no chromium.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { Browser, findChromium, sleep } from "./chromium.mjs";
import { decodePng } from "./png.mjs";

const [pageDir, nativeReplay, nativeDir, server] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = findChromium();
if (!chromium) {
  console.log("SKIPPED: no chromium on this machine (scripts/setup.sh installs it)");
  process.exit(77);
}

const browser = new Browser();
async function finish(code, message) {
  if (message) console.log(message);
  await browser.close();
  process.exit(code);
}
async function check(ok, what) {
  if (!ok) await finish(1, "FAILED: " + what);
  console.log("ok: " + what);
}
setTimeout(() => finish(1, "FAILED: the test took longer than 90 s"), 90000).unref();
const evaluate = (expression) => browser.evaluate(expression);
const send = (method, params) => browser.send(method, params);
async function waitFor(expression, what) {
  if (await browser.waitFor(expression)) return;
  await finish(1, "FAILED: waited in vain for " + what + "; the page says: " +
    await evaluate("document.getElementById('message').innerText").catch(() => "nothing"));
}

// ---- the native start screen: the first frame, as the replay tool draws it

const shot = path.join(browser.scratch, "start.png");
const script = path.join(browser.scratch, "start.txt");
fs.writeFileSync(script, `option --lang en\ntick\nscreenshot ${shot}\n`);
const native = spawnSync(nativeReplay, [script], { cwd: nativeDir, encoding: "utf8" });
await check(native.status === 0 && fs.existsSync(shot), "the native replay tool drew the start screen");
const start = decodePng(shot);

// ---- the page, served with its headers, in headless Chromium
const address = await browser.serve(server, pageDir);
await browser.launch(chromium);
// The page holds its loop after the first picture (a test's hook: window.zolbaxTest).
await send("Page.addScriptToEvaluateOnNewDocument", { source: "window.zolbaxTest = { hold: 1 };" });
await send("Page.navigate", { url: address + "?lang=en" });
await waitFor("!!(window.Module && Module.zolbaxPage && Module.zolbaxPage.flips >= 1)",
  "the first picture on the canvas");

const canvasRgb = () => browser.canvasRgb();

// The screenshot holds each field as channelOf gives it (5 or 6 bits, shifted up); the screen
// spreads each field over 8 bits as the desktop shows it. The same pixel either way.
const spread5 = (v) => v | (v >> 5), spread6 = (v) => v | (v >> 6);
function differingPixels(shown) {
  let differing = 0, first = "";
  for (let i = 0; i < 1024 * 768; ++i) {
    const want = [spread5(start.rgb[3 * i]), spread6(start.rgb[3 * i + 1]), spread5(start.rgb[3 * i + 2])];
    for (let k = 0; k < 3; ++k) {
      if (shown[3 * i + k] === want[k]) continue;
      if (differing++ === 0) first = ` (first at ${i % 1024},${Math.floor(i / 1024)})`;
      break;
    }
  }
  return differing + " pixels differ" + first;
}
const shown = await canvasRgb();
await check(start.width === 1024 && start.height === 768 && differingPixels(shown) === "0 pixels differ",
  `the canvas shows the native start screen: ${differingPixels(shown)}`);
await check(await evaluate("Module.zolbaxPage.threads === true"),
  "served with the cross-origin headers, the page runs the game with threads");

// ---- START, then a move, with the mouse: positions in the picture mapped to the page's
const box = await evaluate(`(() => { const b = document.getElementById('screen').getBoundingClientRect();
  return [b.left, b.top, b.width, b.height]; })()`);
async function click(x, y) {
  const at = { x: box[0] + (x + 0.5) * box[2] / 1024, y: box[1] + (y + 0.5) * box[3] / 768 };
  await send("Input.dispatchMouseEvent", { type: "mouseMoved", ...at });
  await sleep(60);
  await send("Input.dispatchMouseEvent", { type: "mousePressed", button: "left", buttons: 1, clickCount: 1, ...at });
  await sleep(60);
  await send("Input.dispatchMouseEvent", { type: "mouseReleased", button: "left", buttons: 0, clickCount: 1, ...at });
  await sleep(100);
}
// The share of the pixels of a board square (col, row) of the 6 x 6 board that differ.
const left6 = 405, top6 = 195;
function squareChange(before, after, col, row) {
  let changed = 0;
  for (let y = top6 + 65 * row + 4; y < top6 + 65 * row + 61; ++y) {
    for (let x = left6 + 65 * col + 4; x < left6 + 65 * col + 61; ++x) {
      const i = 3 * (y * 1024 + x);
      if (before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2]) ++changed;
    }
  }
  return changed / (57 * 57);
}

await check(await evaluate("Module.zolbaxPage.audioBlocks === 0"), "no sound before the first click");
await evaluate("window.zolbaxTest.hold = Infinity, true");
await click(179, 169);  // START
await sleep(1500);
const started = await canvasRgb();
await check(squareChange(shown, started, 0, 0) > 0.2, "START puts the first stones on the board");
const empty = squareChange(shown, started, 1, 0);
// The first player's stone in the top left corner, then the square beside it: a clone.
await click(left6 + 32, top6 + 32);
await click(left6 + 65 + 32, top6 + 32);
await sleep(1500);
const moved = await canvasRgb();
await check(empty === 0 && squareChange(started, moved, 1, 0) > 0.2,
  "a move played with the mouse puts a stone on the square beside the corner");
await check(await evaluate("Module.zolbaxPage.audioBlocks > 0 && Module.zolbaxPage.heard"),
  "the first click started the music and the sounds");

// ---- Escape ends the game to a page that says how to start again
await send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Escape", code: "Escape",
  windowsVirtualKeyCode: 27 });
await send("Input.dispatchKeyEvent", { type: "keyUp", key: "Escape", code: "Escape",
  windowsVirtualKeyCode: 27 });
const message = "document.getElementById('message').innerText";
await waitFor(`${message}.includes('Reload the page')`, "the page that Escape leaves");
await check(await evaluate("getComputedStyle(document.getElementById('screen')).display === 'none'"),
  "Escape ends the game: the picture is gone and the page says to reload it");

// ---- the page's parameters are the game's options: refused as the game refuses them
const parameters = [
  ["?level=9", "zolbax: --level takes 1 to 4"],
  ["?lang=xx", "zolbax: --lang takes de or en"],
  ["?seed=-1", "zolbax: --seed takes a number from 0 to 18446744073709551615"],
  ["?lang=--record", "zolbax: --lang takes de or en"],
  ["?level=" + "9".repeat(5000), "zolbax: --level takes 1 to 4"],
];
const open = (query) => browser.open(address + query);
for (const [query, refusal] of parameters) {
  await open(query);
  await waitFor(`!window.zolbaxLeft && ${message}.includes(${JSON.stringify(refusal)})`, `the refusal of ${query.slice(0, 20)}`);
  await check(await evaluate("!Module.zolbaxPage.running && Module.zolbaxPage.flips === 0"),
    `${query.slice(0, 20)} is refused with the game's line, and nothing runs`);
}
// Valid ones start the game; any other parameter is not looked at.
await open("?level=4&seed=7&lang=de&record=x&window=1");
await waitFor("!window.zolbaxLeft && !!(window.Module && Module.zolbaxPage && Module.zolbaxPage.flips >= 1)",
  "the game with valid parameters");
await check(await evaluate("Module.zolbaxPage.running"), "valid parameters start the game");

// ---- the top level (4) answers a move: it thinks on its thread while the picture goes on
function changedSquares(before, after) {
  let n = 0;
  for (let col = 0; col < 6; ++col) {
    for (let row = 0; row < 6; ++row) n += squareChange(before, after, col, row) > 0.2 ? 1 : 0;
  }
  return n;
}
await evaluate("window.zolbaxTest.hold = Infinity, true");
await click(179, 169);  // START
await sleep(1500);
const level4 = await canvasRgb();
await click(left6 + 32, top6 + 32);
await click(left6 + 65 + 32, top6 + 32);
const frames0 = await evaluate("Module.zolbaxPage.frames"), t0 = Date.now();
let answered = false;
for (let i = 0; i < 20 && !answered; ++i) {
  await sleep(500);
  answered = changedSquares(level4, await canvasRgb()) >= 2;
}
const frames1 = await evaluate("Module.zolbaxPage.frames");
console.log(`  (${((frames1 - frames0) * 1000 / (Date.now() - t0)).toFixed(1)} frames/s meanwhile)`);
await check(answered, "the top level answers the move (its own stone on a second square)");

// ---- served without the cross-origin headers: the same game without threads
const plainAddress = await browser.serve(server, pageDir, true);
await evaluate("window.zolbaxLeft = true");
await send("Page.navigate", { url: plainAddress + "?lang=en" });
await waitFor("!window.zolbaxLeft && !!(window.Module && Module.zolbaxPage && Module.zolbaxPage.flips >= 1)",
  "the first picture without the headers");
const plainShown = await canvasRgb();
await check(await evaluate("Module.zolbaxPage.threads === false") &&
  differingPixels(plainShown) === "0 pixels differ",
  `without the headers the page runs without threads and shows the native start screen: ${differingPixels(plainShown)}`);
finish(0, "PASSED");
