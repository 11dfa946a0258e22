// The game's page in headless Chromium: what it downloads (each file gzip -9, as a server that
// compresses sends it), the time from opening it to its first picture, the pictures a second on
// the start screen, and the processor time of the whole browser (every process of it) while the
// page waits at the start screen, and how the picture goes on while the top level answers a move.
// bench/idle_cpu.sh gives the desktop game's processor time at the start screen.
//
// usage: node --experimental-websocket bench/web_page.mjs [PAGE_DIR]   (default build-web/page)
// environment: REPEAT (5 openings), SECONDS_EACH (10 s of waiting), PLAIN=1 (served without the
// cross-origin headers: the game without threads), SOUND=0 (the sound not started), PARTS (which
// measurements: "open,idle,move,blank" all by default; e.g. PARTS=idle,blank for the processor
// time alone), SETTLE (10 s of waiting before the processor time is taken), THREADS=1 (that time
// by thread as well)
import fs from "node:fs";
import path from "node:path";
import url from "node:url";
import zlib from "node:zlib";

import { Browser, findChromium, sleep } from "../tests/web/chromium.mjs";

const root = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "..");
const pageDir = path.resolve(process.argv[2] ?? path.join(root, "build-web/page"));
const repeat = +(process.env.REPEAT ?? 5), seconds = +(process.env.SECONDS_EACH ?? 10);
const plain = process.env.PLAIN === "1";
const hz = 100;  // clock ticks a second (getconf CLK_TCK on Linux)
// Seconds the page waits before its processor time is taken: the browser compiles the game's
// WebAssembly a second time, optimised, in the background during the first seconds.
const settle = +(process.env.SETTLE ?? 10);
const parts = new Set((process.env.PARTS ?? "open,idle,move,blank").split(","));
const chromium = findChromium();
if (!chromium) {
  console.log("no chromium: scripts/setup.sh installs it");
  process.exit(1);
}

// ---- the download: the files a browser fetches for the variant it runs
const files = ["index.html", "page.js", ...(plain
  ? ["zolbax-single.js", "zolbax-single.wasm", "zolbax-single.data"]
  : ["zolbax.js", "zolbax.wasm", "zolbax.worker.js", "zolbax.data"])];
let raw = 0, packed = 0;
for (const file of files) {
  const bytes = fs.readFileSync(path.join(pageDir, file));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`${file.padEnd(20)} ${String(bytes.length).padStart(9)} B  gzip -9 ${String(gz).padStart(9)} B`);
}
console.log(`download             ${String(raw).padStart(9)} B  gzip -9 ${String(packed).padStart(9)} B` +
  ` (${(packed / 1048576).toFixed(2)} MB)`);

// Processor time (clock ticks) of every thread of the browser's processes, by the process's kind
// and the thread's name ("renderer/Compositor"): where the time goes (THREADS=1).
function threadTicks(group) {
  const ticks = {};
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const fields = (text) => text.slice(text.lastIndexOf(")") + 2).split(" ");
      if (+fields(fs.readFileSync(`/proc/${pid}/stat`, "utf8"))[2] !== group) continue;
      const kind = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"))?.[1] ?? "browser";
      for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const name = `${kind}/${stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"))}`;
        ticks[name] = (ticks[name] ?? 0) + +fields(stat)[11] + +fields(stat)[12];
      }
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

const browser = new Browser();
try {
  const address = await browser.serve(path.join(root, "scripts/serve_web.py"), pageDir, plain);
  await browser.launch(chromium);
  const ready = "!window.zolbaxLeft && !!(window.Module && Module.zolbaxPage && Module.zolbaxPage.flips >= 1)";

  // ---- opening the page: the first picture, ms after navigation began (the browser's cache
  // off, so that every opening fetches every file)
  await browser.send("Network.enable");
  await browser.send("Network.setCacheDisabled", { cacheDisabled: true });
  const times = [];
  for (let i = 0; i < (parts.has("open") ? repeat : 0); ++i) {
    await browser.open(address + "?lang=en");
    if (!(await browser.waitFor(ready))) throw new Error("no first picture");
    times.push(await browser.evaluate("Module.zolbaxPage.firstPicture"));
  }
  times.sort((a, b) => a - b);
  if (times.length > 0) {
    console.log(`first picture        ${times.map((t) => t.toFixed(0)).join(" ")} ms` +
      ` (median ${times[Math.floor(times.length / 2)].toFixed(0)} ms)`);
  }

  if (parts.has("idle")) {
    if (times.length === 0) {
      await browser.open(address + "?lang=en");
      if (!(await browser.waitFor(ready))) throw new Error("no first picture");
    }
    // ---- waiting at the start screen, with the music playing as on the desktop (a key the
    // game does not use starts the page's sound): pictures a second, the browser's processor time
    const sound = process.env.SOUND !== "0";
    for (const type of sound ? ["rawKeyDown", "keyUp"] : []) {
      await browser.send("Input.dispatchKeyEvent", { type, key: "q", code: "KeyQ", windowsVirtualKeyCode: 81 });
    }
    await sleep(settle * 1000);
    if (sound !== (await browser.evaluate("Module.zolbaxPage.audioBlocks > 0"))) throw new Error("sound?");
    const frames0 = await browser.evaluate("Module.zolbaxPage.frames");
    const pixels0 = await browser.evaluate("Module.zolbaxPage.pixels");
    const flips0 = await browser.evaluate("Module.zolbaxPage.flips");
    const ticks0 = browser.cpuTicks(), threads0 = threadTicks(browser.browserPid), t0 = Date.now();
    await sleep(seconds * 1000);
    const frames1 = await browser.evaluate("Module.zolbaxPage.frames");
    const pixels1 = await browser.evaluate("Module.zolbaxPage.pixels");
    const flips1 = await browser.evaluate("Module.zolbaxPage.flips");
    const ticks1 = browser.cpuTicks(), threads1 = threadTicks(browser.browserPid), t1 = Date.now();
    const wall = (t1 - t0) / 1000;
    const share = (ticks) => `${(ticks / hz).toFixed(2)} s (${(100 * ticks / hz / wall).toFixed(1)} %)`;
    console.log(`start screen         ${((frames1 - frames0) / wall).toFixed(1)} frames/s, ` +
      `${((flips1 - flips0) / wall).toFixed(1)} of them with a change (` +
      `${((pixels1 - pixels0) / (flips1 - flips0 || 1)).toFixed(0)} pixels each), over ${wall.toFixed(1)} s`);
    let total = 0;
    for (const kind of Object.keys(ticks1).sort()) {
      const used = ticks1[kind] - (ticks0[kind] ?? 0);
      total += used;
      console.log(`  processor, ${kind.padEnd(12)} ${share(used)}`);
    }
    console.log(`  processor, all        ${share(total)}`);
    if (process.env.THREADS === "1") {
      const used = Object.keys(threads1).map((name) => [name, threads1[name] - (threads0[name] ?? 0)]);
      for (const [name, ticks] of used.filter(([, t]) => t > 0).sort((a, b) => b[1] - a[1])) {
        console.log(`    thread ${name.padEnd(36)} ${share(ticks)}`);
      }
    }
  }

  if (parts.has("move")) {
    // ---- the top level's answer to a move: the frames a second meanwhile, and the longest time
    // between two frames (with threads it thinks on its own; without them the picture waits)
    await browser.open(address + "?lang=en&level=4&seed=3");
    if (!(await browser.waitFor(ready))) throw new Error("no first picture at level 4");
    const box = await browser.evaluate(`(() => { const r = document.getElementById('screen')
      .getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()`);
    const click = async (x, y) => {
      const at = { x: box[0] + (x + 0.5) * box[2] / 1024, y: box[1] + (y + 0.5) * box[3] / 768 };
      for (const [type, buttons] of [["mouseMoved", 0], ["mousePressed", 1], ["mouseReleased", 0]]) {
        await browser.send("Input.dispatchMouseEvent", { type, button: "left", buttons, clickCount: 1, ...at });
        await sleep(60);
      }
    };
    await browser.evaluate(`(() => { const p = Module.zolbaxPage; let last = p.frames, t = performance.now();
      window.longestGap = 0;
      (function look() {
        if (p.frames !== last) {
          const now = performance.now();
          window.longestGap = Math.max(window.longestGap, now - t);
          t = now;
          last = p.frames;
        }
        requestAnimationFrame(look);
      })(); })()`);
    await click(179, 169);  // START
    await sleep(1500);
    await browser.evaluate("window.longestGap = 0");
    const moveFrames0 = await browser.evaluate("Module.zolbaxPage.frames"), m0 = Date.now();
    await click(405 + 32, 195 + 32);  // the corner's stone, then the square beside it
    await click(405 + 97, 195 + 32);
    await sleep(4000);
    const moveFrames1 = await browser.evaluate("Module.zolbaxPage.frames");
    console.log(`level 4 answering    ${((moveFrames1 - moveFrames0) * 1000 / (Date.now() - m0)).toFixed(1)}` +
      ` frames/s; longest time between two frames ${(await browser.evaluate("window.longestGap")).toFixed(0)} ms`);
  }

  if (parts.has("blank")) {
    // The same browser with an empty page, for what it costs by itself.
    await browser.open("about:blank");
    await sleep(2000);
    const blank0 = browser.cpuTicks(), b0 = Date.now();
    await sleep(seconds * 1000);
    const blank1 = browser.cpuTicks(), b1 = Date.now();
    const wall = (b1 - b0) / 1000;
    console.log(`an empty page, over ${wall.toFixed(1)} s`);
    let blank = 0;
    for (const kind of Object.keys(blank1).sort()) {
      const used = blank1[kind] - (blank0[kind] ?? 0);
      blank += used;
      console.log(`  processor, ${kind.padEnd(12)} ${(used / hz).toFixed(2)} s (${(100 * used / hz / wall).toFixed(1)} %)`);
    }
    console.log(`  processor, all        ${(blank / hz).toFixed(2)} s (${(100 * blank / hz / wall).toFixed(1)} %)`);
  }
} finally {
  await browser.close();
}
