#!/usr/bin/python3
"""A virtual X server of our own, and waiting on a condition with a deadline: what the tests,
the run scripts and the bench share. Standard library only, so that `make run` needs nothing
but python3 beside Xvfb.

From a shell script:

  xserver.py serve WIDTHxHEIGHT
      starts a server, prints its display name (":N") and keeps it until standard input ends
      (the script closes it, or ends); the server ends with this process in any case
  xserver.py wait SECONDS WHAT COMMAND [ARG...]
      runs COMMAND until it succeeds; after SECONDS says it gave up waiting for WHAT and fails
"""

import os
import select
import subprocess
import sys
import tempfile
import time

DEPTH = 24


def wait_until(condition, timeout, what, interval=0.02):
    """Polls `condition` until it returns something true; that value is returned. At the
    deadline it fails with an AssertionError that names `what`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Xvfb:
    """An Xvfb on a display number it picks itself among the free ones (its own lock files keep
    two servers apart), ready for clients once constructed."""

    def __init__(self, width, height, timeout=30):
        self.size = (width, height)
        # What the server says goes here, to be shown if it does not come up.
        self._log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        # The server ends with whoever started it, even one killed without a chance to stop it.
        self.process = subprocess.Popen(
            ["setpriv", "--pdeathsig", "TERM", "--",
             "Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
             "-screen", "0", f"{width}x{height}x{DEPTH}"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log,
            stderr=subprocess.STDOUT)
        os.close(write_end)
        try:
            # The number comes once the server accepts connections.
            self.name = ":" + self._announced_number(read_end, timeout)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)

    def _announced_number(self, pipe, timeout):
        deadline = time.monotonic() + timeout
        announced = b""
        while not announced.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([pipe], [], [], left)[0]:
                raise RuntimeError(f"Xvfb did not come up within {timeout} s{self._said()}")
            chunk = os.read(pipe, 64)
            if not chunk:
                raise RuntimeError(f"Xvfb ended before it came up{self._said()}")
            announced += chunk
        return announced.decode().strip()

    def _said(self):
        self._log.seek(0)
        text = self._log.read().decode(errors="replace").strip()
        return f"; it said:\n{text}" if text else ""

    def stop(self):
        """Ends the server and waits until it has gone, so that its display number is free."""
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


def serve(size):
    width, height = (int(n) for n in size.split("x"))
    with Xvfb(width, height) as server:
        print(server.name, flush=True)
        sys.stdin.read()


def wait_for_command(seconds, what, command):
    def succeeds():
        return subprocess.run(command).returncode == 0
    wait_until(succeeds, float(seconds), what, interval=0.1)


def main(args):
    try:
        if args[:1] == ["serve"] and len(args) == 2:
            serve(args[1])
        elif args[:1] == ["wait"] and len(args) >= 4:
            wait_for_command(args[1], args[2], args[3:])
        else:
            sys.exit(__doc__)
    except (AssertionError, RuntimeError) as failure:
        sys.exit(f"{os.path.basename(sys.argv[0])}: {failure}")
    except KeyboardInterrupt:
        sys.exit(130)


if __name__ == "__main__":
    main(sys.argv[1:])
