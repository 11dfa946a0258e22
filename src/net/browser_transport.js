// The web build's WebSocket, for src/net/browser_transport.cpp: in a page the page's own
// WebSocket on the page's thread; under node (the replay tool) node's WebSocket on a worker
// thread of its own, whose events the game's thread takes when it waits on purpose.
//
// Every event reaches the game through _zolbax_net_event(id, kind, value), never from inside a
// call the game made into this file: the game may hold a lock while it sends or closes.
//   kind 1 opened; 2 received (value bytes, copied to _zolbax_net_inbox()); 3 closed (value:
//   one of the codes in zbxNetLink below, read by browser_transport.cpp).

mergeInto(LibraryManager.library, {
  // One connection, the same code in a page and in node's worker. `emit(kind, value, bytes)`
  // reports; settings: {handshake, heartbeat (ms), queue (bytes waiting to go out)}.
  // Bounds: a message over 64 bytes or of text ends the connection; bytes that wait to go out
  // longer than the heartbeat, or beyond the queue, mean the peer reads nothing.
  $zbxNetLink: function (WebSocketType, url, settings, emit) {
    var PEER_CLOSED = 1, NO_ANSWER = 2, HANDSHAKE = 3, NOT_READING = 5, TOO_LONG = 6,
        TEXT = 7, CLOSED_HERE = 8, NO_WEBSOCKET = 9, NOT_ALLOWED = 10;
    var link = { opened: false, closing: false, ended: false };
    var ws = null, greetTimer = null, watchTimer = null, closeTimer = null, waitingSince = 0;
    function end(code) {
      if (link.ended) return;
      link.ended = true;
      clearTimeout(greetTimer);
      clearInterval(watchTimer);
      clearTimeout(closeTimer);
      if (ws) {
        ws.onopen = ws.onmessage = ws.onclose = ws.onerror = null;
        try { if (ws.readyState < 2) ws.close(1000); } catch (e) {}
      }
      emit(3, link.closing ? CLOSED_HERE : code);
    }
    // Never from inside a call of the game's: the next turn of the event loop.
    function endLater(code) { setTimeout(function () { end(code); }, 0); }
    link.send = function (bytes) {
      if (link.ended || link.closing || !ws || ws.readyState !== 1) return;
      if (ws.bufferedAmount + bytes.length > settings.queue) return endLater(NOT_READING);
      ws.send(bytes);
    };
    link.close = function () {
      if (link.ended || link.closing) return;
      link.closing = true;
      // What was sent goes out before the close; a peer that does not answer it is cut off.
      try { if (ws) ws.close(1000); } catch (e) {}
      if (!ws) return endLater(CLOSED_HERE);
      closeTimer = setTimeout(function () { end(CLOSED_HERE); }, settings.handshake);
    };
    link.greeted = function () { clearTimeout(greetTimer); };
    if (typeof WebSocketType !== "function") {
      endLater(NO_WEBSOCKET);
      return link;
    }
    try {
      ws = new WebSocketType(url);
    } catch (e) {
      // A page served over https may not open ws:// (mixed content), nor may a page open a port
      // the browser keeps for itself.
      endLater(NOT_ALLOWED);
      return link;
    }
    ws.binaryType = "arraybuffer";
    greetTimer = setTimeout(function () { end(link.opened ? HANDSHAKE : NO_ANSWER); }, settings.handshake);
    watchTimer = setInterval(function () {
      if (!ws || ws.bufferedAmount === 0) { waitingSince = 0; return; }
      var now = Date.now();
      if (!waitingSince) waitingSince = now;
      else if (now - waitingSince >= settings.heartbeat) end(NOT_READING);
    }, 250);
    ws.onopen = function () { link.opened = true; emit(1, 0, null); };
    ws.onmessage = function (event) {
      if (link.ended || link.closing) return;
      if (typeof event.data === "string") return end(TEXT);
      var bytes = new Uint8Array(event.data);
      if (bytes.length > 64) return end(TOO_LONG);
      emit(2, bytes.length, bytes);
    };
    ws.onerror = function () {};
    ws.onclose = function () { end(link.opened ? PEER_CLOSED : NO_ANSWER); };
    return link;
  },

  // The connections by id, and under node the one wake-up word all workers raise.
  $zbxNet: { links: {}, node: null },

  $zbxNetDeliver__deps: ['$zbxNet'],
  $zbxNetDeliver: function (id, kind, value, bytes) {
    if (!zbxNet.links[id]) return;
    if (kind === 3) delete zbxNet.links[id];
    if (bytes) HEAPU8.set(bytes.subarray(0, 64), Module["_zolbax_net_inbox"]());
    Module["_zolbax_net_event"](id, kind, value);
  },

  // Starts connecting; every outcome comes as an event (no WebSocket here: closed, code 9).
  zbx_net_connect__deps: ['$zbxNet', '$zbxNetLink', '$zbxNetDeliver'],
  zbx_net_connect: function (id, urlPointer, handshake, heartbeat, queue) {
    var url = UTF8ToString(urlPointer);
    var settings = { handshake: handshake, heartbeat: heartbeat, queue: queue };
    if (!ENVIRONMENT_IS_NODE) {
      var link = zbxNetLink(typeof WebSocket === "function" ? WebSocket : null, url, settings,
                            function (kind, value, bytes) { zbxNetDeliver(id, kind, value, bytes); });
      zbxNet.links[id] = { link: link };
      return;
    }
    // Node: node 20's WebSocket is behind --experimental-websocket, which a worker may be given
    // on its own; the worker's event loop runs while the game's thread computes or waits.
    var threads = require("worker_threads");
    if (!zbxNet.node) {
      zbxNet.node = { word: new Int32Array(new SharedArrayBuffer(4)), seen: 0 };
    }
    var channel = new threads.MessageChannel();
    var source =
      "var threads = require('worker_threads');\n" +
      "var data = threads.workerData, port = data.port, word = new Int32Array(data.word);\n" +
      "var link = (" + zbxNetLink.toString() + ")(typeof WebSocket === 'function' ? WebSocket : null,\n" +
      "  data.url, data.settings, function (kind, value, bytes) {\n" +
      "    port.postMessage([kind, value, bytes]);\n" +
      "    Atomics.add(word, 0, 1); Atomics.notify(word, 0);\n" +
      // Ended: the worker ends too, after a while (one that ends at once may lose the message).
      "    if (kind === 3) setTimeout(function () { process.exit(0); }, 1000);\n" +
      "  });\n" +
      "port.on('message', function (m) {\n" +
      "  if (m[0] === 0) link.send(m[1]); else if (m[0] === 1) link.close(); else link.greeted();\n" +
      "});\n";
    var worker = new threads.Worker(source, {
      eval: true, execArgv: ["--experimental-websocket", "--no-warnings"],
      workerData: { port: channel.port2, word: zbxNet.node.word.buffer, url: url, settings: settings },
      transferList: [channel.port2], stdout: false, stderr: false,
    });
    worker.unref();
    channel.port1.unref();
    zbxNet.links[id] = { port: channel.port1, worker: worker };
  },

  zbx_net_send__deps: ['$zbxNet'],
  zbx_net_send: function (id, pointer, size) {
    var entry = zbxNet.links[id];
    if (!entry) return;
    var bytes = HEAPU8.slice(pointer, pointer + size);
    if (entry.link) entry.link.send(bytes); else entry.port.postMessage([0, bytes]);
  },

  zbx_net_close__deps: ['$zbxNet'],
  zbx_net_close: function (id) {
    var entry = zbxNet.links[id];
    if (!entry) return;
    if (entry.link) entry.link.close(); else entry.port.postMessage([1]);
  },

  zbx_net_greeted__deps: ['$zbxNet'],
  zbx_net_greeted: function (id) {
    var entry = zbxNet.links[id];
    if (!entry) return;
    if (entry.link) entry.link.greeted(); else entry.port.postMessage([2]);
  },

  // The transport is gone: its connection closes (what was sent still goes out) and reports
  // nothing more.
  zbx_net_forget__deps: ['$zbxNet'],
  zbx_net_forget: function (id) {
    var entry = zbxNet.links[id];
    if (!entry) return;
    delete zbxNet.links[id];
    if (entry.link) entry.link.close(); else entry.port.postMessage([1]);
  },

  // Under node: hands the workers' events to the game, waiting at most `wait` ms for the first
  // when none is there. In a page the events come on their own: returns at once.
  zbx_net_deliver__deps: ['$zbxNet', '$zbxNetDeliver'],
  zbx_net_deliver: function (wait) {
    if (!ENVIRONMENT_IS_NODE || !zbxNet.node) return;
    var threads = require("worker_threads");
    var node = zbxNet.node;
    function drain() {
      var any = false;
      for (var id in zbxNet.links) {
        var entry = zbxNet.links[id];
        if (!entry.port) continue;
        for (;;) {
          var got = threads.receiveMessageOnPort(entry.port);
          if (!got) break;
          any = true;
          var m = got.message;
          zbxNetDeliver(+id, m[0], m[1], m[2]);
          if (!zbxNet.links[id]) break;
        }
      }
      return any;
    }
    node.seen = Atomics.load(node.word, 0);
    if (drain() || wait <= 0) return;
    Atomics.wait(node.word, 0, node.seen, wait);
    drain();
  },
});
