"""Driving lockhost, the Wayland tests' own compositor (tests/wayland/lockhost), and the clients
that talk to it. No compositor in Debian 12 offers the session-lock protocol, so the lock tests
run against this one: it shows nothing, types keys and moves the pointer on demand and reports
what each output shows. Standard library only."""

import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(REPO / "tools"))
from xserver import wait_until  # noqa: E402  (the tests import wait_until from here)

BUILD = REPO / "build" / "linux" / "tests" / "wayland"
LOCKHOST = Path(os.environ.get("TOBBLE_LOCKHOST", BUILD / "lockhost"))
LOCK_CLIENT = Path(os.environ.get("TOBBLE_LOCK_CLIENT", BUILD / "lock-client"))


class Lines:
    """A child's standard output read a line at a time, each within a deadline."""

    def __init__(self, process, name, log):
        self._process, self._name, self._log = process, name, log
        self._pending = b""

    def read(self, timeout=10):
        deadline = time.monotonic() + timeout
        fd = self._process.stdout.fileno()
        while b"\n" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise AssertionError(f"timed out after {timeout} s waiting for {self._name} to say")
            chunk = os.read(fd, 4096)
            if not chunk:
                self._log.seek(0)
                said = self._log.read().decode(errors="replace")
                raise AssertionError(f"{self._name} ended: {said}")
            self._pending += chunk
        line, _, self._pending = self._pending.partition(b"\n")
        return line.decode()

    def expect(self, wanted, timeout=10):
        """Reads lines until `wanted`; returns the lines before it."""
        seen = []
        while (line := self.read(timeout)) != wanted:
            seen.append(line)
        return seen


class Client:
    """A Wayland client of the compositor, reporting on its standard output."""

    def __init__(self, args, env):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log, env=env)
        self.lines = Lines(self.process, Path(args[0]).name, self.log)

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        self.process.stdout.close()


class Picture:
    """An output's picture as lockhost writes it (binary PPM)."""

    def __init__(self, data):
        magic, size, depth, self._rgb = data.split(b"\n", 3)
        assert magic == b"P6" and depth == b"255", data[:20]
        self.width, self.height = (int(n) for n in size.split())

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._rgb[i:i + 3])

    def __eq__(self, other):
        return (self.width, self.height, self._rgb) == (other.width, other.height, other._rgb)

    def colours(self):
        """Every colour in the picture."""
        return {self._rgb[i:i + 3] for i in range(0, len(self._rgb), 3)}


class LockHost:
    """lockhost on a private runtime folder, ready for clients once constructed. `outputs` are
    (width, height) pairs, named OUT-1, OUT-2... in that order."""

    def __init__(self, outputs=((1280, 1024),), spawn=None, timeout=10):
        self.runtime_dir = tempfile.mkdtemp(prefix="lockhost-")  # mode 0700, as Wayland wants
        self._log = tempfile.TemporaryFile()
        self._clients = []
        args = ["setpriv", "--pdeathsig", "TERM", "--", str(LOCKHOST)]
        for width, height in outputs:
            args += ["--output", f"{width}x{height}"]
        if spawn:
            args += ["--spawn", *map(str, spawn)]
        # The compositor ends with whoever started it, even one killed without a chance to stop it.
        self.process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self._log,
                                        env={**os.environ, "XDG_RUNTIME_DIR": self.runtime_dir})
        self._lines = Lines(self.process, "lockhost", self._log)
        try:
            ready, self.socket = self._lines.read(timeout).split(" ", 1)
            assert ready == "ready", ready
        except BaseException:
            self.stop()
            raise

    @property
    def env(self):
        """The environment of a client of this compositor."""
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_SOCKET", "DISPLAY")}
        return {**env, "XDG_RUNTIME_DIR": self.runtime_dir, "WAYLAND_DISPLAY": self.socket}

    def command(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()
        reply = self._lines.read()
        assert not reply.startswith("error"), f"lockhost: {line}: {reply}"
        return reply

    def state(self):
        return json.loads(self.command("state"))

    def wait_for(self, condition, what, timeout=10):
        """Polls the state until `condition(state)` holds; returns that state."""
        return wait_until(lambda: s if condition(s := self.state()) else None, timeout, what)

    def key(self, *keysyms):
        self.command("key " + " ".join(keysyms))

    def type(self, text):
        self.command("type " + text)

    def motion(self, x, y):
        """Moves the pointer to (x, y) on the desktop, where the outputs lie side by side."""
        self.command(f"motion {x} {y}")

    def add_output(self, width, height):
        return self.command(f"add_output {width}x{height}").split()[1]

    def remove_output(self, name):
        self.command(f"remove_output {name}")

    def refuse_lock(self, refuse):
        self.command("refuse_lock " + ("on" if refuse else "off"))

    def snapshot(self, output):
        path = Path(self.runtime_dir) / f"{output}.ppm"
        self.command(f"snapshot {output} {path}")
        return Picture(path.read_bytes())

    def start_client(self, *args, program=LOCK_CLIENT):
        """A client (the tests' lock client unless told), killed when the compositor stops."""
        client = Client([str(program), *map(str, args)], self.env)
        self._clients.append(client)
        return client

    def stop(self):
        for client in self._clients:
            client.kill()
        if self.process.poll() is None:
            self.process.stdin.close()  # end of input ends it
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        shutil.rmtree(self.runtime_dir, ignore_errors=True)
        # A compositor that crashed or hung would have made the test's answers worthless.
        self._log.seek(0)
        assert self.process.returncode == 0, \
            f"lockhost ended with {self.process.returncode}: {self._log.read().decode(errors='replace')}"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
