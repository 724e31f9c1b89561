#!/usr/bin/python3
"""Serves the web build (build/web) on 127.0.0.1 and prints its address.

usage: web-serve.py [--port N] [--dir DIR]   (port 0: any free port; default 8000)

Sends the isolation headers a threaded build needs, the WebAssembly type for .wasm, and asks
the browser to revalidate every file, so that a rebuilt game is picked up on reload.
"""
import argparse
import functools
import http.server
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def serve(directory, port):
    """A threaded server for `directory` on 127.0.0.1:port; call serve_forever() on it."""
    handler = functools.partial(Handler, directory=directory)
    return http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--dir", default=os.path.join(ROOT, "build", "web"))
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"web-serve: no web build in {args.dir}; build it with scripts/web.sh")
    server = serve(args.dir, args.port)
    print(f"Serving {args.dir} at http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
