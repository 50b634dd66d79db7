#!/usr/bin/env python3
"""Serves the demo's web folder over HTTP on 127.0.0.1, for scripts/demo.

usage: webserver.py PORT FOLDER   serve FOLDER until stopped
       webserver.py --check PORT  exit 0 when the server could take PORT
                                  now, 3 when something else holds it

The check binds the port exactly as the server does (with SO_REUSEADDR, as
Python's HTTP server sets it), so that the connections a server that has
just stopped leaves in TIME-WAIT do not count as a server that is there.
"""

import functools
import http.server
import sys

PORT_TAKEN = 3


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):
        sys.stderr.write("webserver: %s\n" % (format % args))


def make_server(port, folder):
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    return server


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        try:
            make_server(int(sys.argv[2]), ".").server_close()
        except OSError as error:
            sys.stderr.write("webserver: port %s: %s\n" % (sys.argv[2], error.strerror))
            return PORT_TAKEN
        return 0
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        server = make_server(int(sys.argv[1]), sys.argv[2])
    except OSError as error:
        sys.stderr.write("webserver: port %s: %s\n" % (sys.argv[1], error.strerror))
        return PORT_TAKEN
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
