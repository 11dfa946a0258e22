#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 with the headers the game's page needs: its strong levels think on
a thread of their own, which a browser allows only to a page that is cross-origin isolated.

usage: scripts/serve_web.py FOLDER [PORT] [--plain]
  PORT 0 or none: a free one; the address is printed. --plain: without the two headers, as a
  static host that can't send them would serve the page.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    isolated = True

    def end_headers(self):
        if self.isolated:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    args = [a for a in sys.argv[1:] if a != "--plain"]
    if len(args) not in (1, 2) or (len(args) == 2 and not args[1].isdigit()):
        sys.exit("usage: scripts/serve_web.py FOLDER [PORT] [--plain]")
    port = int(args[1]) if len(args) == 2 else 0
    Handler.isolated = "--plain" not in sys.argv[1:]
    handler = functools.partial(Handler, directory=args[0])
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
