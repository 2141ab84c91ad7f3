#!/usr/bin/env python3
"""A loopback TDS 7.4 server for the tests, answering from an SQLite file (see README.md).

    tds_server.py --port N --folder DIR --login NAME --password-file FILE [--database NAME]

The data lives in DIR/database.sqlite (one more file per schema other than dbo); the
requests received so far, by kind, are in DIR/requests.txt ("kind count" lines), written
before each answer goes out; --log FILE records each batch and RPC.
"""

import argparse
import os
import signal
import socket
import socketserver
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session  # noqa: E402


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True

    def __init__(self, options, password_file):
        self.folder = options.folder
        self.path = os.path.join(options.folder, "database.sqlite")
        self.login = options.login
        self.password_file = password_file
        self.database_name = options.database
        self.log_requests = options.log
        self.lock = threading.Lock()
        self.counts = {}
        self.counts_file = os.open(os.path.join(options.folder, "requests.txt"), os.O_RDWR | os.O_CREAT, 0o644)
        self.connections = 0
        self._schemas = (None, [])
        super().__init__(("127.0.0.1", options.port), Handler)

    @property
    def password(self):
        """Read at every login, so a test can change it while the server runs."""
        with open(self.password_file, encoding="utf-8", newline="") as source:
            return source.read()

    def count(self, kind):
        with self.lock:
            self.counts[kind] = self.counts.get(kind, 0) + 1
            text = "".join("%s %d\n" % (name, self.counts[name]) for name in sorted(self.counts)).encode()
            # In place: the counts only grow, so the new text covers the old.
            os.pwrite(self.counts_file, text, 0)

    def log(self, kind, text):
        if self.log_requests:
            with self.lock, open(self.log_requests, "a") as out:
                out.write("%s: %s\n" % (kind, text))

    def schemas(self):
        path = os.path.join(self.folder, "schemas.txt")
        try:
            stamp = os.stat(path).st_mtime_ns
        except FileNotFoundError:
            return []
        if self._schemas[0] != stamp:
            with open(path) as names:
                self._schemas = (stamp, [line.strip() for line in names if line.strip()])
        return self._schemas[1]

    def schema_path(self, name):
        return os.path.join(self.folder, "schema-%s.sqlite" % name.encode().hex())

    def add_schema(self, name):
        with self.lock:
            if name.lower() in (s.lower() for s in self.schemas()) or name.lower() == "dbo":
                raise session.RequestError(2714, 16, "There is already an object named '%s' in the database."
                                           % name)
            with open(os.path.join(self.folder, "schemas.txt"), "a") as names:
                names.write(name + "\n")


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        with self.server.lock:
            number = self.server.connections
            self.server.connections += 1
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session.Session(self.server, self.request, number).run()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--login", required=True)
    parser.add_argument("--password-file", required=True)
    parser.add_argument("--database", default="rowdeck")
    parser.add_argument("--log", help="a file that records each batch and RPC")
    options = parser.parse_args()
    server = Server(options, options.password_file)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    signal.signal(signal.SIGINT, lambda *_: os._exit(0))
    server.serve_forever()


if __name__ == "__main__":
    main()
