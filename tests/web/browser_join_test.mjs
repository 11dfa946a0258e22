// A browser joins a desktop's network game: the page opened with ?join=127.0.0.1:PORT in
// headless Chromium against the native replay tool hosting on PORT. The page connects, takes the
// host's START and move, plays its own move with the mouse, and the host applies it. Then the
// ?join= values the game refuses, and one that reaches nobody.
//
// usage: node --experimental-websocket browser_join_test.mjs PAGE_DIR NATIVE_REPLAY NATIVE_DIR SERVER
//   (as browser_test.mjs). Exits 0 when every check passed, 1 on a failed check, 77 (skipped)
//   when there is no chromium.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

import { Browser, findChromium, sleep } from "./chromium.mjs";

const [pageDir, nativeReplay, nativeDir, server] = process.argv.slice(2).map((p) => path.resolve(p));
const chromium = findChromium();
if (!chromium) {
  console.log("SKIPPED: no chromium on this machine (scripts/setup.sh installs it)");
  process.exit(77);
}

const browser = new Browser();
let host = null;
async function finish(code, message) {
  if (message) console.log(message);
  if (host && host.exitCode === null) host.kill("SIGKILL");
  await browser.close();
  process.exit(code);
}
async function check(ok, what) {
  if (!ok) await finish(1, "FAILED: " + what);
  console.log("ok: " + what);
}
setTimeout(() => finish(1, "FAILED: the test took longer than 100 s"), 100000).unref();
const evaluate = (expression) => browser.evaluate(expression);
const send = (method, params) => browser.send(method, params);
const message = "document.getElementById('message').innerText";
async function waitFor(expression, what, ms) {
  if (await browser.waitFor(expression, ms)) return;
  await finish(1, "FAILED: waited in vain for " + what + "; the page says: " +
    await evaluate(message).catch(() => "nothing") + "; its network game: " +
    JSON.stringify(await evaluate("Module.zolbaxPage.net").catch(() => null)));
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const port = s.address().port;
      s.close(() => resolve(port));
    });
  });
}

// ---- the host: the native replay tool, scripted as player 1 at the desktop
// Squares of the 6 x 6 board in the picture: the top left square's corner, 65 pixels a square.
const left6 = 405, top6 = 195;
const square = (col, row) => [left6 + 65 * col + 32, top6 + 65 * row + 32];
const port = await freePort();
const hostScript = path.join(browser.scratch, "host.txt");
fs.writeFileSync(hostScript, [
  `option --host ${port}`, "option --lang en", "step",
  "wait-net 0", "tick", "dump",                        // 1: the browser has joined
  "click 179 169", "ticks 10",                         // START
  `click ${square(0, 0).join(" ")}`, `click ${square(1, 0).join(" ")}`, "ticks 40", "dump",  // 2
  "wait-net 1", "tick", "ticks 40", "dump",            // 3: the browser's move, applied
  "",
].join("\n"));
// The page once without joining first: the browser then has its files, and the host's wait for
// the page (at most 10 s) is not spent on a first load on a busy machine.
const address = await browser.serve(server, pageDir);
await browser.launch(chromium);
await send("Page.navigate", { url: `${address}?lang=en` });
await waitFor("!!(window.Module && Module.zolbaxPage && Module.zolbaxPage.flips >= 1)", "the page's first picture", 30000);
host = spawn(nativeReplay, [hostScript], { cwd: nativeDir });
const hostLines = [];
let hostErr = "";
let partial = "";
host.stdout.on("data", (chunk) => {
  const parts = (partial + chunk).split("\n");
  partial = parts.pop();
  hostLines.push(...parts);
});
host.stderr.on("data", (chunk) => { hostErr += chunk; });
const hostExit = new Promise((resolve) => host.on("exit", resolve));
const dumps = () => hostLines.filter((l) => l.startsWith('{"tick":'));
const field = (line, key) => (new RegExp(`"${key}":("[^"]*"|[^,}]*)`).exec(line) || [])[1];

// ---- the page joins it, once the host waits
await sleep(500);
await browser.open(`${address}?lang=en&join=127.0.0.1:${port}`);
await waitFor("!window.zolbaxLeft && !!(window.Module && Module.zolbaxPage && Module.zolbaxPage.net && " +
  "Module.zolbaxPage.net.state === 'connected')", "the page's connection to the host", 15000);
console.log("ok: the page joined the desktop's game: connected");
// The host's START and its move reach the page's game.
await waitFor("Module.zolbaxPage.net.applied === 2", "the host's START and move in the page", 15000);
await check(field(dumps()[0] || "", "net") === '"connected"', "the host sees the page connected");
await sleep(1500);  // the move's flight and flips, then it is the page's turn

const box = await evaluate(`(() => { const b = document.getElementById('screen').getBoundingClientRect();
  return [b.left, b.top, b.width, b.height]; })()`);
async function click([x, y]) {
  const at = { x: box[0] + (x + 0.5) * box[2] / 1024, y: box[1] + (y + 0.5) * box[3] / 768 };
  await send("Input.dispatchMouseEvent", { type: "mouseMoved", ...at });
  await sleep(60);
  await send("Input.dispatchMouseEvent", { type: "mousePressed", button: "left", buttons: 1, clickCount: 1, ...at });
  await sleep(60);
  await send("Input.dispatchMouseEvent", { type: "mouseReleased", button: "left", buttons: 0, clickCount: 1, ...at });
  await sleep(100);
}
// Player 2's stone in the top right corner, then the square beside it: a clone.
await click(square(5, 0));
await click(square(4, 0));
const status = await Promise.race([hostExit, sleep(20000).then(() => "still running")]);
const last = dumps()[2] || "";
// The host's board: its clone beside its corner, the page's beside the other corner.
const owners = (/"owners":(\[[^\]]*\])/.exec(last) || [])[1];
await check(status === 0 && field(last, "netApplied") === "1" && field(last, "movesPlayed") === "2" &&
  field(last, "net") === '"connected"' && /^\["110022",/.test(owners || ""),
  `the host applied the move the page played with the mouse (host: status ${status}, ` +
  `last state ${last.slice(0, 300)} ${hostErr.slice(0, 300)})`);

// ---- ?join= values the game refuses: its line on the page, nothing started
const refused = [
  ["?join=127.0.0.1:99999", "zolbax: --join takes HOST or HOST:PORT, not '127.0.0.1:99999'"],
  ["?join=a%20b", "zolbax: --join takes HOST or HOST:PORT, not 'a b'"],
  ["?join=" + "a".repeat(38) + ".example.org", "zolbax: --join takes HOST or HOST:PORT, not '" + "a".repeat(38) + ".e\u2026'"],
  ["?join=", "zolbax: --join takes HOST or HOST:PORT"],
];
for (const [query, refusal] of refused) {
  await browser.open(address + query);
  await waitFor(`!window.zolbaxLeft && ${message}.includes(${JSON.stringify(refusal)})`,
    `the refusal of ${query.slice(0, 30)}`);
  await check(await evaluate("!Module.zolbaxPage.running && Module.zolbaxPage.flips === 0"),
    `${query.slice(0, 30)} is refused with the game's line, and nothing runs`);
}
// An address where nobody waits: the game runs and says so.
const nobody = await freePort();
await browser.open(`${address}?lang=en&join=127.0.0.1:${nobody}`);
await waitFor("!window.zolbaxLeft && !!(window.Module && Module.zolbaxPage && Module.zolbaxPage.net && " +
  "Module.zolbaxPage.net.state === 'lost')", "the end of a join where nobody waits");
await check(await evaluate("Module.zolbaxPage.running"), "joining where nobody waits: the connection is lost, the game goes on");
finish(0, "PASSED");
