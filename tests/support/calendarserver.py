#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small web server for the suites that read calendars over the network, on 127.0.0.1.

Prints the port it listens on, then serves until it is stopped. Each request is written to the
log file (one JSON object a line: method, path, headers), so that a suite checks what was sent.

  /feed.ics       the calendar file, with an ETag and a Last-Modified; 304 when asked with
                  either of them
  /private.ics    the same behind Basic authentication (user "anne", password "secret")
  /error500       500
  /silent         the connection is accepted and never answered
  /trickle        headers, then a byte every two seconds, for a minute
  /huge-length    an answer announced and sent as 30 MiB
  /huge-stream    30 MiB without a length announced
  /loop, /loop2   redirects to each other, by relative addresses
  /moved          redirects to feed.ics, by a relative address
  /html, /json, /empty   answers that are no calendar
Any PROPFIND gets 405: a server that publishes files and knows nothing of WebDAV.
"""
import argparse
import email.utils
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ETAG = '"tempadix-1"'
MIB = 1024 * 1024
LAST_MODIFIED = email.utils.formatdate(1_700_000_000, usegmt=True)
log_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    calendar = b""
    log_path = None

    def log_message(self, format, *args):
        pass

    def record(self):
        if not self.log_path:
            return
        entry = {"method": self.command, "path": self.path,
                 "headers": {k.lower(): v for k, v in self.headers.items()}}
        with log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def feed(self):
        if (self.headers.get("If-None-Match") == ETAG
                or self.headers.get("If-Modified-Since") == LAST_MODIFIED):
            return self.answer(304, headers=[("ETag", ETAG)])
        self.answer(200, self.calendar, [("Content-Type", "text/calendar; charset=utf-8"),
                                         ("ETag", ETAG), ("Last-Modified", LAST_MODIFIED)])

    def do_PROPFIND(self):
        self.record()
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        self.answer(405, b"", [("Allow", "GET, HEAD")])

    def do_GET(self):
        self.record()
        path = self.path.split("?")[0]
        if path == "/feed.ics":
            return self.feed()
        if path == "/private.ics":
            import base64
            expected = "Basic " + base64.b64encode(b"anne:secret").decode()
            if self.headers.get("Authorization") != expected:
                return self.answer(401, b"", [("WWW-Authenticate", 'Basic realm="Agenda"')])
            return self.feed()
        if path == "/error500":
            return self.answer(500, b"panne")
        if path == "/silent":
            time.sleep(60)
            return
        if path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Type", "text/calendar")
            self.send_header("Content-Length", "100")
            self.end_headers()
            for _ in range(30):
                self.wfile.write(b"B")
                self.wfile.flush()
                time.sleep(2)
            return
        if path in ("/huge-length", "/huge-stream"):
            self.send_response(200)
            self.send_header("Content-Type", "text/calendar")
            if path == "/huge-length":
                self.send_header("Content-Length", str(30 * MIB))
            else:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            chunk = b"X" * MIB
            try:
                for _ in range(30):
                    self.wfile.write(chunk)
            except OSError:
                pass
            return
        if path == "/loop":
            return self.answer(302, headers=[("Location", "loop2")])
        if path == "/loop2":
            return self.answer(307, headers=[("Location", "/loop")])
        if path == "/moved":
            return self.answer(301, headers=[("Location", "feed.ics")])
        if path == "/html":
            return self.answer(200, b"<!DOCTYPE html><html><body><form>Connexion</form></body></html>",
                               [("Content-Type", "text/html")])
        if path == "/json":
            return self.answer(200, b'{"error": "login"}', [("Content-Type", "application/json")])
        if path == "/cut.ics":
            return self.answer(200, b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                               b"DTSTART:20261110T090000Z\r\n", [("Content-Type", "text/calendar")])
        if path == "/empty":
            return self.answer(200, b"", [("Content-Type", "text/calendar")])
        self.answer(404, b"introuvable")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ics", required=True)
    parser.add_argument("--log")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    with open(args.ics, "rb") as f:
        Handler.calendar = f.read()
    Handler.log_path = args.log
    server = ThreadingHTTPServer((args.host, 0), Handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
