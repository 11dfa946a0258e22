// Headless Chromium driven through its debugging protocol with node's own WebSocket (node 20:
// --experimental-websocket), and the page served by scripts/serve_web.py: what the browser test
// and the page's benchmark share. No package beyond node's own.
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The browser's command, or null when none is installed.
export function findChromium() {
  return ["chromium", "chromium-browser", "google-chrome"].find(
    (name) => spawnSync("sh", ["-c", `command -v ${name}`]).status === 0) ?? null;
}

// A line that a child prints on its standard output or error and that matches `pattern`.
function lineOf(child, pattern, what) {
  return new Promise((resolve, reject) => {
    let seen = "";
    const look = (chunk) => {
      seen += chunk;
      const m = pattern.exec(seen);
      if (m) resolve(m);
    };
    child.stdout.on("data", look);
    child.stderr.on("data", look);
    child.on("exit", () => reject(new Error(`${what} ended: ${seen.slice(-2000)}`)));
  });
}

export class Browser {
  constructor() {
    this.children = [];
    this.scratch = fs.mkdtempSync(path.join(os.tmpdir(), "zolbax-browser-"));
    this.nextId = 0;
    this.waiting = new Map();
  }

  // Serves `dir` on 127.0.0.1 (with the cross-origin headers unless `plain`): its address.
  async serve(server, dir, plain = false) {
    const args = [server, dir, "0", ...(plain ? ["--plain"] : [])];
    const child = spawn("python3", args, { detached: true });
    this.children.push(child);
    return (await lineOf(child, /(http:\/\/127\.0\.0\.1:\d+\/)/, "the server"))[1];
  }

  // Starts the browser and attaches to its page.
  async launch(chromium) {
    const child = spawn(chromium, ["--headless=new", "--no-sandbox", "--disable-gpu",
      "--autoplay-policy=no-user-gesture-required", "--remote-debugging-port=0",
      "--user-data-dir=" + path.join(this.scratch, "profile"), "--window-size=1024,768",
      "--no-first-run", "about:blank"], { detached: true });
    this.children.push(child);
    this.browserPid = child.pid;
    const devtools = (await lineOf(child, /DevTools listening on (ws:\/\/[^\s]+)/, "chromium"))[1];
    const targets = await (await fetch(`http://127.0.0.1:${new URL(devtools).port}/json/list`)).json();
    const target = targets.find((t) => t.type === "page");
    this.socket = new WebSocket(target.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => { this.socket.onopen = resolve; this.socket.onerror = reject; });
    this.socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.id !== undefined && this.waiting.has(message.id)) {
        this.waiting.get(message.id)(message);
        this.waiting.delete(message.id);
      }
    };
    await this.send("Page.enable");
  }

  send(method, params = {}) {
    const id = ++this.nextId;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve) => this.waiting.set(id, resolve));
  }

  async evaluate(expression) {
    const reply = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (reply.error || reply.result.exceptionDetails) {
      throw new Error(JSON.stringify(reply.error || reply.result.exceptionDetails));
    }
    return reply.result.result.value;
  }

  // True once `expression` is true in the page, false when `ms` passed first. While a page
  // loads, its document may not be there yet: it is looked at again.
  async waitFor(expression, ms = 20000) {
    const until = Date.now() + ms;
    while (Date.now() < until) {
      if (await this.evaluate(expression).catch(() => false)) return true;
      await sleep(50);
    }
    return false;
  }

  // Opens `url`; the page before it is marked, so that `waitFor` can tell them apart.
  async open(url) {
    await this.evaluate("window.zolbaxLeft = true");
    await this.send("Page.navigate", { url });
  }

  // The canvas's pixels as RGB, read back from the page.
  async canvasRgb() {
    const base64 = await this.evaluate(`(() => {
      const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 1024, 768).data;
      const rgb = new Uint8Array(1024 * 768 * 3);
      for (let i = 0, j = 0; i < data.length; i += 4) {
        rgb[j++] = data[i]; rgb[j++] = data[i + 1]; rgb[j++] = data[i + 2];
      }
      let text = '';
      for (let i = 0; i < rgb.length; i += 32768) text += String.fromCharCode(...rgb.subarray(i, i + 32768));
      return btoa(text);
    })()`);
    return Buffer.from(base64, "base64");
  }

  // Processor time (user + system, in clock ticks) of the processes of the browser's group, by
  // kind: "browser", "renderer" (the page), "gpu-process", "utility" (the audio among them), ...
  cpuTicks() {
    const ticks = {};
    for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        if (+fields[2] !== this.browserPid) continue;  // the process group
        const command = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
        const kind = /--type=([a-z-]+)/.exec(command)?.[1] ?? "browser";
        ticks[kind] = (ticks[kind] ?? 0) + +fields[11] + +fields[12];
      } catch {
        // gone meanwhile
      }
    }
    return ticks;
  }

  // Ends the server and the browser (each leads a process group of its own, with Chromium's
  // helpers in it) and removes the scratch folder.
  async close() {
    await Promise.all(this.children.map((child) => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.on("exit", resolve);
      try { process.kill(-child.pid, "SIGKILL"); } catch { child.kill("SIGKILL"); }
      setTimeout(resolve, 3000).unref();
    })));
    try {
      fs.rmSync(this.scratch, { recursive: true, force: true, maxRetries: 3 });
    } catch (e) {
      console.log("note: could not remove " + this.scratch + ": " + e.message);
    }
  }
}
