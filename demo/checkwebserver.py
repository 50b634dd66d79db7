#!/usr/bin/env python3
"""Starts the demo's web server twice in a row on one port, as two runs of
scripts/demo do, each time after the check that scripts/demo makes first,
and fetches a file from it each time; and checks that while one server runs
the check finds the port taken.

usage: checkwebserver.py WEBSERVER FOLDER FILE
"""

import socket
import subprocess
import sys
import time
import urllib.request

PORT_TAKEN = 3


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def check(server, port):
    return subprocess.run([sys.executable, server, "--check", str(port)], stderr=subprocess.PIPE,
                          text=True).returncode


def fetch(port, name):
    # Answers once the server listens; a bounded number of tries.
    for _ in range(100):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/%s" % (port, name), timeout=5) as answer:
                return answer.read()
        except OSError:
            time.sleep(0.1)
    return None


def main():
    server, folder, name = sys.argv[1:4]
    with open("%s/%s" % (folder, name), "rb") as f:
        expected = f.read()
    port = free_port()
    failures = []
    for run in (1, 2):
        code = check(server, port)
        if code != 0:
            failures.append("run %d: the check found port %d taken (exit %d)" % (run, port, code))
            break
        process = subprocess.Popen([sys.executable, server, str(port), folder], stderr=subprocess.DEVNULL)
        try:
            # Several requests, each leaving a connection the server closed.
            for _ in range(3):
                body = fetch(port, name)
                if body != expected:
                    failures.append("run %d: %s was not served" % (run, name))
                    break
            code = check(server, port)
            if code != PORT_TAKEN:
                failures.append("run %d: the check found the running server's port free (exit %d)" % (run, code))
        finally:
            process.terminate()
            process.wait(timeout=30)
    for failure in failures:
        print("checkwebserver: " + failure)
    if not failures:
        print("checkwebserver: the server started and served twice in a row on port %d" % port)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
