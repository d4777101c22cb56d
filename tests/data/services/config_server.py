#!/usr/bin/env python3
"""A remote-configuration server on 127.0.0.1 for the end-to-end tests.

config_server.py MODE PORT_FILE: listens on a free port of 127.0.0.1, writes the port to PORT_FILE
and answers every GET by MODE: ok ({"TimeToShowAds": 40}), garbage (text that is not JSON),
500 (an internal error) or silent (accepts and never answers). Runs until it is killed.
"""
import http.server
import os
import sys
import time

MODE, PORT_FILE = sys.argv[1], sys.argv[2]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if MODE == "silent":
            time.sleep(600)
            return
        code, body = {
            "ok": (200, b'{"TimeToShowAds": 40}'),
            "garbage": (200, b"<html>surely not JSON"),
            "500": (500, b"internal error"),
        }[MODE]
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
