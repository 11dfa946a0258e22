// Hostile hosts, as the replay tool under node meets them when it joins: a raw TCP server of
// this test's own takes the upgrade, greets as a host would, then breaks the rules. The node
// tool (the web build's transport on node's WebSocket) must end the connection as the native
// tool (Beast) does: the same line on the board (the screenshots hold the same pixels, and each
// way of ending shows a picture of its own), its game "lost" and then running on.
//
// usage: node node_join_hostile_test.mjs NATIVE_REPLAY WEB_REPLAY_JS NATIVE_DIR
// Exits 0 when every check passed, 1 otherwise.
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { decodePng } from "./png.mjs";

const [nativeReplay, webReplay, nativeDir] = process.argv.slice(2).map((p) => path.resolve(p));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "zolbax-node-join-"));

const frame = (opcode, payload) => {
  const head = payload.length < 126 ? Buffer.from([0x80 | opcode, payload.length])
                                    : Buffer.from([0x80 | opcode, 126, payload.length >> 8, payload.length & 255]);
  return Buffer.concat([head, payload]);
};
// A host's hello: the magic, protocol 1, role 1 (host), version "raw", no token.
const hello = frame(2, Buffer.from([1, 0x5A, 0x42, 0x58, 0x4E, 1, 0, 1, 3, 0x72, 0x61, 0x77, 0]));
// START, numbered `sequence`.
const start = (sequence) => frame(2, Buffer.from([3, sequence & 255, sequence >> 8, 0, 0, 2]));

const cases = [
  { name: "a message over 64 bytes", act: (s) => s.write(frame(2, Buffer.alloc(100, 7))) },
  { name: "a text message", act: (s) => s.write(frame(1, Buffer.from("hello"))) },
  { name: "a flood of changes",
    act: (s) => s.write(Buffer.concat(Array.from({ length: 200 }, (_, i) => start(i + 1)))) },
  { name: "closed without a goodbye", act: (s) => s.end() },
];

// Accepts one connection, answers the upgrade, greets, then does what the case does.
function hostileHost(act) {
  return new Promise((resolve) => {
    const server = net.createServer((socket) => {
      let request = "";
      socket.on("error", () => {});
      socket.on("data", (chunk) => {
        if (request.includes("\r\n\r\n")) return;  // the guest's frames: not read
        request += chunk.toString("latin1");
        if (!request.includes("\r\n\r\n")) return;
        const key = /Sec-WebSocket-Key: *([^\r\n]+)/i.exec(request)?.[1] ?? "";
        const accept = crypto.createHash("sha1").update(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
        socket.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
                     `Sec-WebSocket-Accept: ${accept}\r\n\r\n`);
        socket.write(hello);
        setTimeout(() => act(socket), 300);
      });
    });
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

function run(tool, script) {
  return new Promise((resolve) => {
    const child = spawn(tool[0], [...tool.slice(1), script], { cwd: nativeDir });
    let out = "", err = "";
    child.stdout.on("data", (c) => { out += c; });
    child.stderr.on("data", (c) => { err += c; });
    child.on("exit", (status) => resolve({ status, out, err }));
  });
}

let failed = 0;
function check(ok, what) {
  console.log((ok ? "ok: " : "FAILED: ") + what);
  if (!ok) ++failed;
}
const tools = [["native", [nativeReplay]], ["node", [process.execPath, webReplay]]];
const pictures = [];  // of each case, the native tool's screen after the end
for (const c of cases) {
  const screens = [];
  for (const [toolName, tool] of tools) {
    const server = await hostileHost(c.act);
    const shot = path.join(scratch, `${toolName}.png`);
    fs.rmSync(shot, { force: true });
    const script = path.join(scratch, "guest.txt");
    fs.writeFileSync(script, [`option --join 127.0.0.1:${server.address().port}`, "option --lang en",
      "step", "wait-net 0", "tick", "wait-lost", "tick", "dump", "ticks 2", `screenshot ${shot}`,
      "click 179 169", "ticks 10", "dump", ""].join("\n"));
    const r = await run(tool, script);
    server.close();
    const lines = r.out.split("\n").filter((l) => l.startsWith('{"tick":'));
    check(r.status === 0 && lines.length === 2 && lines[0].includes('"net":"lost"') &&
      lines[1].includes('"gameRunning":1') && fs.existsSync(shot),
      `${toolName}, ${c.name}: the connection is lost, then a local game runs` +
      ` (status ${r.status}, ${lines.length} state lines ${r.err.slice(0, 300)})`);
    screens.push(fs.existsSync(shot) ? decodePng(shot).rgb : Buffer.alloc(0));
  }
  check(screens[0].length > 0 && screens[0].equals(screens[1]),
    `${c.name}: the node tool's board says what the native tool's says`);
  pictures.push(screens[0]);
}
const distinct = new Set(pictures.map((p) => crypto.createHash("sha1").update(p).digest("hex")));
check(distinct.size === cases.length, `each way of ending has a line of its own (${distinct.size} pictures)`);
if (!process.env.KEEP) fs.rmSync(scratch, { recursive: true, force: true });
console.log(failed ? `FAILED: ${failed}` : "PASSED");
process.exit(failed ? 1 : 0);
