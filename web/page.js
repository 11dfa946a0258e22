// The page around the game: the canvas, the keys and the pointer handed to the module, Web Audio
// fed with the mixer's frames, and the page's parameters as the game's own options. No
// framework; the module (zolbax.js) is loaded after this script has set Module up.
"use strict";

(function () {
  const canvas = document.getElementById("screen");
  const messageBox = document.getElementById("message");
  const messageText = document.getElementById("message-text");
  const WIDTH = 1024, HEIGHT = 768;

  // ---- the page's parameters: only ?lang=, ?level=, ?seed= and ?join=, each handed to the game
  // as its option and its value, as one word each. The game checks them as it checks its command
  // line; nothing else of the address is used. ?join=HOST:PORT joins a desktop's network game
  // over the page's own WebSocket and plays player 2.
  function gameWords(search) {
    const words = [];
    const params = new URLSearchParams(search);
    for (const [name, option] of [["lang", "--lang"], ["level", "--level"], ["seed", "--seed"],
                                  ["join", "--join"]]) {
      const value = params.get(name);
      if (value === null) continue;
      // An address cut short could name another machine: a long one is handed over marked
      // with an ellipsis, which no address holds, so the game refuses it.
      const cut = name === "join" && value.length > 40 ? "\u2026" : "";
      words.push(option, value.slice(0, 40) + cut);
    }
    return words;
  }

  function showMessage(text, detail) {
    messageText.textContent = text;
    if (detail) {
      const pre = document.createElement("pre");
      pre.textContent = detail;
      messageText.appendChild(pre);
    }
    messageBox.style.display = "flex";
  }

  // ---- the screen: the backend puts changed rectangles of the 5-6-5 picture here
  const table = new Uint32Array(65536);
  for (let p = 0; p < 65536; ++p) {
    const r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    // Each field spread over 8 bits, as the desktop shows it; RGBA in memory order.
    const r8 = (r << 3) | (r >> 2), g8 = (g << 2) | (g >> 4), b8 = (b << 3) | (b >> 2);
    table[p] = (0xFF000000 | (b8 << 16) | (g8 << 8) | r8) >>> 0;
  }
  // Desynchronized: the canvas's updates reach the screen without waiting for the page's own
  // compositing; the page waiting at its start screen costs the browser's renderer about a
  // third of the processor time it does otherwise (bench/web_page.mjs).
  const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
  const image = context.createImageData(WIDTH, HEIGHT);
  const words = new Uint32Array(image.data.buffer);
  words.fill(0xFF000000);

  let output = "";  // what the game wrote, shown when it ends with a failure
  const page = {
    context, image, words, table, running: false,
    frames: 0, flips: 0,  // the ticks' flips, and those of them that changed the picture
    audioBlocks: 0, heard: false,  // blocks of sound made; whether any was not silence
    showCanvas(shown) { canvas.style.display = shown ? "block" : "none"; },
    print(toError, line) {
      (toError ? console.error : console.log)(line);
      if (output.length < 20000) output += line.endsWith("\n") ? line : line + "\n";
    },
    started() { page.running = true; messageBox.style.display = "none"; },
    ended(status) {
      page.running = false;
      page.status = status;
      canvas.style.display = "none";
      if (audio.context) audio.context.close();
      if (status === 2) {
        showMessage("The game refused the page's parameters (?lang=, ?level=, ?seed=, ?join=):", output);
      } else if (status !== 0) {
        showMessage("The game ended with a failure (" + status + ").", output);
      } else {
        showMessage("The game has ended. Reload the page to play again.\n" +
                    "Das Spiel ist beendet. Lade die Seite neu, um wieder zu spielen.",
                    output);
      }
    },
  };

  // ---- the pointer, mapped to the picture's coordinates
  function toPicture(event) {
    const box = canvas.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) return null;
    return [Math.floor((event.clientX - box.left) * WIDTH / box.width),
            Math.floor((event.clientY - box.top) * HEIGHT / box.height)];
  }
  function pointer(event) {
    if (!page.running) return;
    const at = toPicture(event);
    if (at) Module._zolbax_pointer(at[0], at[1]);
    Module._zolbax_buttons(event.buttons & 1 ? 1 : 0, event.buttons & 2 ? 1 : 0);
  }
  window.addEventListener("pointermove", pointer);
  window.addEventListener("pointerdown", (event) => { startAudio(); pointer(event); });
  window.addEventListener("pointerup", pointer);
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  window.addEventListener("blur", () => { if (page.running) Module._zolbax_focus(0); });
  window.addEventListener("focus", () => { if (page.running) Module._zolbax_focus(1); });

  // ---- the keys: the game's key codes (Backspace 8, Return 13, Escape 27, Space 32, the
  // digits and letters as their characters, F1 to F12 as 112 to 123), by the key's place
  function keyCode(code) {
    let m;
    if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Digit([0-9])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Numpad([0-9])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^F([0-9]{1,2})$/.exec(code)) && +m[1] >= 1 && +m[1] <= 12) return 111 + +m[1];
    switch (code) {
      case "Escape": return 27;
      case "Enter": case "NumpadEnter": return 13;
      case "Backspace": return 8;
      case "Space": return 32;
      default: return 0;
    }
  }
  window.addEventListener("keydown", (event) => {
    if (!page.running) return;
    startAudio();
    if (event.code === "ArrowRight") {
      Module._zolbax_right_arrow(1);
      event.preventDefault();
      return;
    }
    const code = keyCode(event.code);
    if (code === 13 && event.altKey) {
      // Alt+Return switches between full screen and the page, as on the desktop.
      event.preventDefault();
      if (document.fullscreenElement) document.exitFullscreen();
      else document.documentElement.requestFullscreen().catch(() => {});
      return;
    }
    if (code === 0) return;
    event.preventDefault();  // F1, Backspace, Space: the game's, not the browser's
    if (!event.repeat) Module._zolbax_key(code, event.altKey ? 1 : 0);
  });
  window.addEventListener("keyup", (event) => {
    if (page.running && event.code === "ArrowRight") Module._zolbax_right_arrow(0);
  });

  // ---- the sound: the mixer's frames in 128-frame blocks, pulled by a ScriptProcessorNode on
  // this thread (the mixer lives in the game's module); started by the first click or key.
  const audio = { context: null };
  const BLOCK = 128, BUFFER = 2048;
  function startAudio() {
    if (audio.context || !page.running) return;
    let ctx;
    try {
      ctx = new AudioContext({ sampleRate: 44100 });
    } catch (e) {
      console.warn("no sound: " + e);
      audio.context = "none";
      return;
    }
    audio.context = ctx;
    const node = ctx.createScriptProcessor(BUFFER, 0, 2);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      for (let at = 0; at < left.length; at += BLOCK) {
        const ptr = page.running ? Module._zolbax_audio(BLOCK) : 0;
        if (!ptr) {
          left.fill(0, at, at + BLOCK);
          right.fill(0, at, at + BLOCK);
          continue;
        }
        const frames = Module.HEAP16.subarray(ptr >> 1, (ptr >> 1) + 2 * BLOCK);
        for (let i = 0; i < BLOCK; ++i) {
          left[at + i] = frames[2 * i] / 32768;
          right[at + i] = frames[2 * i + 1] / 32768;
          if (frames[2 * i] !== 0) page.heard = true;
        }
        ++page.audioBlocks;
      }
    };
    node.connect(ctx.destination);
    audio.node = node;
    ctx.resume();
  }

  // ---- the module
  // The strong levels think on a thread of their own, which the browser allows only to a page
  // served with Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy:
  // require-corp. Without them the same game runs without threads: the picture then waits
  // while a strong level thinks (up to about a second at the top level).
  const threads = window.crossOriginIsolated === true;
  if (!threads) {
    console.warn("Served without the cross-origin headers: the strong levels think without a " +
                 "thread of their own, and the picture waits for them.");
  }
  page.threads = threads;
  window.Module = {
    zolbaxPage: page,
    print: (line) => page.print(false, line),
    printErr: (line) => page.print(true, line),
    onRuntimeInitialized() { Module.callMain(gameWords(window.location.search)); },
    onAbort(what) { page.ended(1); console.error(what); },
  };
  const script = document.createElement("script");
  script.src = threads ? "zolbax.js" : "zolbax-single.js";
  document.body.appendChild(script);
})();
