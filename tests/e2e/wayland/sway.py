"""Debian's sway, headless, as the desktop of the overlay tests and of the benchmark's Wayland
row: it offers the layer shell as a real desktop does, and grim and wtype talk to it. sway
refuses to run as root, so as root it and every client of it run as nobody, with a home and a
runtime folder of their own."""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "linux"))
from support import copy_binary, make_home, wait_until  # noqa: E402

# The first output's size: a title card of 320 x 240 above the caption band.
FIRST_OUTPUT = (1024, 768)


class Sway:
    """A headless sway with one output (HEADLESS-1, `output` = (width, height)), ready for
    clients once constructed."""

    def __init__(self, timeout=20, output=FIRST_OUTPUT):
        self.user = "nobody" if os.geteuid() == 0 else None
        self.root = Path(tempfile.mkdtemp(prefix="tobble-sway-"))
        self.home = make_home(self.root / "home")
        self.runtime_dir = self.root / "runtime"
        self.runtime_dir.mkdir(mode=0o700)
        self.program_dir = self.root / "program"
        self.program_dir.mkdir()
        self.binary = copy_binary(self.program_dir)
        config = self.root / "config"
        width, height = output
        config.write_text(f"output HEADLESS-1 resolution {width}x{height} position 0 0\n")
        if self.user:
            account = pwd.getpwnam(self.user)
            for path in [self.root, *self.root.rglob("*")]:
                os.chown(path, account.pw_uid, account.pw_gid)
        self._log = tempfile.TemporaryFile()
        self._clients = []
        self.process = self.start(["sway", "-c", str(config)], stdout=self._log,
                                  stderr=subprocess.STDOUT)
        try:
            self.display = wait_until(self._socket, timeout, "sway's Wayland socket")
            wait_until(lambda: self.swaymsg("-t", "get_outputs", check=False).returncode == 0,
                       timeout, "sway's IPC")
        except BaseException:
            self.stop()
            raise

    def _socket(self):
        if self.process.poll() is not None:
            self._log.seek(0)
            raise AssertionError("sway ended: " + self._log.read().decode(errors="replace"))
        sockets = [p.name for p in self.runtime_dir.glob("wayland-*") if not p.name.endswith(".lock")]
        ipc = list(self.runtime_dir.glob("sway-ipc.*.sock"))
        return sockets[0] if sockets and ipc else None

    def env(self, extra=None):
        """A client's environment: this compositor, no X server, the throwaway home."""
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "ORVANE_WINDOWS_DIR": str(self.home / "windows"),
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "LANG": "C.UTF-8",
            "WLR_BACKENDS": "headless",
            "WLR_RENDERER": "pixman",
            "WLR_LIBINPUT_NO_DEVICES": "1",
        }
        if getattr(self, "display", None):
            env["WAYLAND_DISPLAY"] = self.display
            ipc = next(self.runtime_dir.glob("sway-ipc.*.sock"), None)
            if ipc:
                env["SWAYSOCK"] = str(ipc)
        return {**env, **(extra or {})}

    def _command(self, args):
        if not self.user:
            return list(map(str, args))
        account = pwd.getpwnam(self.user)
        return ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
                "--clear-groups", "--", *map(str, args)]

    def start(self, args, env=None, **popen):
        """A process of the compositor's user, stopped with the compositor at the latest."""
        process = subprocess.Popen(self._command(args), env=self.env(env), **popen)
        self._clients.append(process)
        return process

    def run(self, *args, check=True, timeout=20):
        return subprocess.run(self._command(args), env=self.env(), capture_output=True,
                              check=check, timeout=timeout)

    def swaymsg(self, *args, check=True):
        return self.run("swaymsg", *args, check=check)

    def add_output(self, name, width, height, left):
        """Creates the next headless output (sway names them in turn) at that place and size."""
        self.swaymsg("create_output")
        self.swaymsg("output", name, "resolution", f"{width}x{height}", "position", str(left), "0")

    def screenshot(self, output):
        """The output's picture as grim takes it."""
        path = self.runtime_dir / f"shot-{output}-{time.monotonic_ns()}.png"
        self.run("grim", "-o", output, str(path))
        with Image.open(path) as image:
            picture = image.convert("RGB")
        path.unlink()
        return picture

    def stop(self):
        for process in reversed(self._clients):
            if process.poll() is None:
                process.kill()
            process.wait(timeout=10)
        self._log.close()
        shutil.rmtree(self.root, ignore_errors=True)


def is_black(image):
    return image.getextrema() == ((0, 0), (0, 0), (0, 0))
