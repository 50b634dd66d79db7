#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 for the wizard screenshots, as
scripts/demo serves the demo's web folder, and can send the files below one
path slowly, so that a download stays on screen long enough for a picture.

usage: webserver.py PORT FOLDER [SLOW_PATH_PREFIX SECONDS]
"""

import functools
import http.server
import os
import sys
import time

CHUNKS_PER_SECOND = 10


class Handler(http.server.SimpleHTTPRequestHandler):
    slow_prefix = None
    slow_seconds = 0.0

    def copyfile(self, source, outputfile):
        if not self.slow_prefix or not self.path.startswith(self.slow_prefix):
            return super().copyfile(source, outputfile)
        size = os.fstat(source.fileno()).st_size
        chunks = max(1, int(self.slow_seconds * CHUNKS_PER_SECOND))
        chunk = max(1, -(-size // chunks))
        while True:
            data = source.read(chunk)
            if not data:
                break
            outputfile.write(data)
            outputfile.flush()
            time.sleep(1.0 / CHUNKS_PER_SECOND)

    def log_message(self, format, *args):
        sys.stderr.write("webserver: %s\n" % (format % args))


def main():
    if len(sys.argv) not in (3, 5):
        sys.stderr.write(__doc__)
        return 2
    port = int(sys.argv[1])
    folder = sys.argv[2]
    if len(sys.argv) == 5:
        Handler.slow_prefix = sys.argv[3]
        Handler.slow_seconds = float(sys.argv[4])
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.daemon_threads = True
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
