// Runs the web build's top_move.js (bench/top_move.cpp) in headless Chromium, on a page of its own
// served from a scratch folder, and prints what it printed: the top level's time a move in the
// browser, for bench/web_top_level.sh to set beside the native and node figures; last, the
// processor time of the browser's page processes meanwhile (clock ticks of 1/100 s).
//
// usage: node --experimental-websocket bench/top_move_browser.mjs TOP_MOVE_JS [ARGUMENT...]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import url from "node:url";

import { Browser, findChromium, sleep } from "../tests/web/chromium.mjs";

const root = path.resolve(path.dirname(url.fileURLToPath(import.meta.url)), "..");
const [script, ...args] = process.argv.slice(2);
if (!script || !fs.existsSync(script)) {
  console.error("usage: top_move_browser.mjs TOP_MOVE_JS [ARGUMENT...]");
  process.exit(2);
}
const chromium = findChromium();
if (!chromium) {
  console.error("no chromium: scripts/setup.sh installs it");
  process.exit(1);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "zolbax-top-move-"));
fs.copyFileSync(script, path.join(dir, "top_move.js"));
fs.writeFileSync(path.join(dir, "index.html"), `<!DOCTYPE html><meta charset="utf-8"><script>
  window.lines = [];
  window.topMoveStatus = null;
  window.onerror = (message) => { lines.push("error: " + message); topMoveStatus = 1; };
  var Module = { arguments: ${JSON.stringify(args)},
                 print: (line) => lines.push(line), printErr: (line) => lines.push(line),
                 onExit: (code) => { topMoveStatus = code; } };
</script><script src="top_move.js"></script>`);

const browser = new Browser();
let status = 1;
try {
  const address = await browser.serve(path.join(root, "scripts/serve_web.py"), dir);
  await browser.launch(chromium);
  const before = browser.cpuTicks().renderer ?? 0;
  await browser.open(address);
  // The moves take seconds each at most; give the whole run up to ten minutes.
  for (let waited = 0; waited < 600; ++waited) {
    if (await browser.evaluate("typeof window.topMoveStatus === 'number'")) break;
    await sleep(1000);
  }
  const renderer = (browser.cpuTicks().renderer ?? 0) - before;
  for (const line of (await browser.evaluate("window.lines")) ?? []) console.log(line);
  // The page's processes' processor time (user + system) while it ran, in seconds.
  console.log(`renderer processor ${(renderer / 100).toFixed(2)} s`);
  status = await browser.evaluate("window.topMoveStatus");
  if (typeof status !== "number") {
    console.error("top_move did not finish in the browser");
    status = 1;
  }
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
process.exit(status);
