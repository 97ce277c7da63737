"""Fixtures of the Windows end-to-end tests: a virtual X server, the Wine prefix of this build,
the screen saver copied into it, and ways to drive and watch it.

CTest passes the build's files in TOBBLE_* environment variables (see CMakeLists.txt); run-e2e
has created the prefix before pytest starts.
"""

import os
import pathlib
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import pytest
from PIL import Image
from Xlib import X
from Xlib import display as xdisplay

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[3] / "tools"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))  # story_screen, shared
from xserver import Xvfb, wait_until  # noqa: E402  (test_monitors starts an Xvfb of its own)

SCREEN = (1280, 1024)
SAVER_CAPTION = "Tobble screen saver"
SPEED_KEY = r"HKCU\Software\Orvane\Tobble screen saver\ScreenSaver"
INSTALL_DIR = r"C:\tobble"
SCR_NAME = "TobbleScreenSaver.scr"


def wait_for(condition, timeout, what, interval=0.05):
    """wait_until at a pace that suits Windows programs under Wine."""
    return wait_until(condition, timeout, what, interval)


class Lines:
    """The output lines of a running process, taken as they come, with deadlines: those of its
    standard output, or of the stream of it given."""

    def __init__(self, process, stream=None):
        self.stream = stream or process.stdout
        self.queue = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.stream:
            self.queue.put(line.rstrip("\r\n"))
        self.queue.put(None)

    def expect(self, condition, timeout, what):
        """The first line for which `condition` is true; lines before it are skipped."""
        deadline = time.monotonic() + timeout
        seen = []
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.queue.get(timeout=max(left, 0))
            except queue.Empty:
                line = ""
            if line is None or left <= 0:
                pytest.fail(f"no line with {what} within {timeout} s; last lines: {seen[-5:]}")
            seen.append(line)
            if condition(line):
                return line


class Settings:
    def __init__(self):
        env = os.environ
        self.scr = pathlib.Path(env["TOBBLE_SCR"])
        self.preview_host = pathlib.Path(env["TOBBLE_PREVIEW_HOST"])
        self.win_probe = pathlib.Path(env["TOBBLE_WIN_PROBE"])
        self.password_cpl = pathlib.Path(env["TOBBLE_PASSWORD_CPL"])
        self.installer = pathlib.Path(env["TOBBLE_INSTALLER"])
        self.installer_amd64 = env["TOBBLE_INSTALLER_AMD64"]
        self.posix_profile_probe = pathlib.Path(env["TOBBLE_POSIX_PROFILE_PROBE"])
        self.arch = env["TOBBLE_WINE_ARCH"]
        self.prefix = pathlib.Path(env["TOBBLE_WINE_PREFIX"])
        self.content = pathlib.Path(env["TOBBLE_CONTENT_DIR"])
        self.output = pathlib.Path(env["TOBBLE_E2E_OUTPUT"])


@pytest.fixture(scope="session")
def settings():
    s = Settings()
    s.output.mkdir(parents=True, exist_ok=True)
    return s


class Screen:
    """The virtual X server: pixels, keys and the pointer."""

    def __init__(self, name, output):
        self.name = name
        self.output = output
        self.x = xdisplay.Display(name)
        self.root = self.x.screen().root

    def grab(self, left=0, top=0, width=SCREEN[0], height=SCREEN[1]):
        raw = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (width, height), raw.data, "raw", "BGRX")

    def save(self, image, name):
        path = self.output / name
        image.save(path)
        return path

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, env={**os.environ, "DISPLAY": self.name},
                       timeout=30)

    def keys(self, *names):
        for name in names:
            self.xdotool("key", name)

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def move_pointer(self, x, y):
        self.xdotool("mousemove", str(x), str(y))


@pytest.fixture(scope="session")
def screen(settings):
    server = Xvfb(*SCREEN)
    yield Screen(server.name, settings.output)
    # Wine's processes of this prefix (only ours) go before their X server does.
    subprocess.run(["wineserver", "-k"], env={**os.environ, "WINEPREFIX": str(settings.prefix)},
                   stderr=subprocess.DEVNULL, check=False)
    server.stop()


class Wine:
    """Runs Windows programs in the prefix of this build, on the virtual screen."""

    def __init__(self, settings, display):
        self.settings = settings
        self.drive_c = settings.prefix / "drive_c"
        # The loader run-e2e found for this architecture (scripts/wine-loader).
        self.loader = os.environ["TOBBLE_WINE_LOADER"]
        self.env = {**os.environ, "WINEPREFIX": str(settings.prefix), "WINEDEBUG": "-all",
                    "WINEDLLOVERRIDES": "mscoree,mshtml=", "DISPLAY": display}

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\", windows_path
        return self.drive_c / windows_path[3:].replace("\\", "/")

    def start(self, *args, cwd=None, env=None, stdin=None, stdout=subprocess.DEVNULL,
              stderr=subprocess.DEVNULL):
        return subprocess.Popen([self.loader, *map(str, args)], env={**self.env, **(env or {})},
                                cwd=cwd, stdin=stdin, stdout=stdout, stderr=stderr, text=True)

    def run(self, *args, input=None, timeout=120):
        # Output goes through a file, not a pipe: a Wine process may start the prefix's services,
        # which inherit its output and would keep a pipe open long after it ended.
        with tempfile.TemporaryFile("w+") as out:
            done = subprocess.run([self.loader, *map(str, args)], env=self.env, input=input,
                                  stdout=out, stderr=subprocess.DEVNULL, text=True,
                                  timeout=timeout)
            out.seek(0)
            done.stdout = out.read().replace("\r\n", "\n")
        return done

    def probe(self, *args, input=None):
        """The Windows probe's "name=value" lines, or its raw output for a profile batch."""
        return self.run(self.settings.win_probe, *args, input=input).stdout

    def reg_query(self, key, value):
        """(type, data) of a registry value, or None when it is missing."""
        done = self.run("reg", "query", key, "/v", value)
        for line in done.stdout.splitlines():
            parts = line.split(None, 2)
            if len(parts) >= 2 and parts[0] == value:
                return parts[1], parts[2] if len(parts) > 2 else ""
        return None

    def reg_add(self, key, value, data, kind="REG_SZ"):
        done = self.run("reg", "add", key, "/v", value, "/t", kind, "/d", data, "/f")
        assert done.returncode == 0, done.stdout

    def reg_delete_tree(self, key):
        self.run("reg", "delete", key, "/f")


@pytest.fixture(scope="session")
def wine(settings, screen):
    # The prefix belongs to this build's tests alone: whatever an earlier, interrupted run left
    # running there (a saver holding the single-instance guard) goes first.
    server = {**os.environ, "WINEPREFIX": str(settings.prefix)}
    subprocess.run(["wineserver", "-k"], env=server, stderr=subprocess.DEVNULL, check=False)
    # One server, and the prefix's services, for the whole session: started here, with nothing
    # of the tests' own input or output handed down to them.
    subprocess.run(["wineserver", "-p"], env=server, check=True)
    wine = Wine(settings, screen.name)
    wine.run("reg", "query", r"HKCU\Software", timeout=300)
    return wine


class Window:
    """A top-level window and its child controls, as the Windows probe reports them."""

    def __init__(self, report):
        lines = report.strip().splitlines()
        self.fields = self._fields(lines[0])
        self.children = [self._fields(line) for line in lines[1:] if line.startswith("child ")]

    @staticmethod
    def _fields(line):
        # "kind name=value name=value ...": values may hold blanks, so split on the known names.
        names = ["hwnd", "class", "text", "style", "visible", "enabled", "rect", "client", "focus",
                 "checked"]
        found = {}
        positions = sorted((line.find(f" {n}="), n) for n in names if f" {n}=" in line)
        for (start, name), following in zip(positions, positions[1:] + [(len(line), None)]):
            found[name] = line[start + len(name) + 2:following[0]]
        return found

    def rect(self, fields=None):
        return tuple(int(v) for v in (fields or self.fields)["rect"].split())

    @property
    def client(self):
        return tuple(int(v) for v in self.fields["client"].split())

    @property
    def enabled(self):
        return self.fields["enabled"] == "1"

    @property
    def radios(self):
        return [c for c in self.children if int(c["style"], 16) & 0xF == 0x9]  # BS_AUTORADIOBUTTON

    @property
    def speed_radios(self):
        """The message speed's items "1" to "10", apart from the panel's other choices."""
        return [r for r in self.radios if r["text"].isdigit()]

    @property
    def buttons(self):
        return [c for c in self.children if int(c["style"], 16) & 0xF == 0xB]  # BS_OWNERDRAW

    def child(self, text):
        return next(c for c in self.children if c["text"] == text)

    def centre(self, fields):
        left, top, width, height = self.rect(fields)
        return left + width // 2, top + height // 2


class Saver:
    """The screen saver installed in the prefix as C:\\tobble\\TobbleScreenSaver.scr, with the
    per-user and shared state it leaves cleared before each test."""

    def __init__(self, wine, screen):
        self.wine = wine
        self.screen = screen
        self.dir = wine.unix_path(INSTALL_DIR)
        self.path = INSTALL_DIR + "\\" + SCR_NAME
        self.register = wine.unix_path(r"C:\windows\Orvane.ini")
        self.status = self.dir / "TobbleScreenSaver.ov"
        self.started = []

    def install(self):
        self.dir.mkdir(parents=True, exist_ok=True)
        shutil.copy2(self.wine.settings.scr, self.dir / SCR_NAME)

    def clear_state(self):
        self.wine.reg_delete_tree(r"HKCU\Software\Orvane")
        self.release_files()
        for path in (self.register, self.status):
            if path.exists():
                path.unlink()

    def release_files(self):
        """Undoes make_unwritable, so that nothing is left that even root cannot remove."""
        for path in (self.register, self.status):
            if path.exists() and os.geteuid() == 0:
                subprocess.run(["chattr", "-i", path], check=True)

    @staticmethod
    def make_unwritable(path):
        """Nobody may write the file: read-only, and for root (whom that does not stop)
        immutable as well."""
        path.chmod(0o444)
        if os.geteuid() == 0:
            subprocess.run(["chattr", "+i", path], check=True)

    def start(self, *args, env=None, stderr=subprocess.DEVNULL):
        process = self.wine.start(self.path, *args, cwd=self.dir, env=env, stderr=stderr)
        process.started_at = time.monotonic()
        self.started.append(process)
        return process

    def run(self, *args, timeout=60):
        process = self.start(*args)
        return process.wait(timeout=timeout)

    def window(self, caption=SAVER_CAPTION):
        report = self.wine.probe("window", caption)
        return None if report.startswith("window=none") else Window(report)

    def wait_window(self, caption=SAVER_CAPTION, ready=lambda w: w.fields["visible"] == "1",
                    timeout=60):
        def shown():
            w = self.window(caption)
            return w if w and ready(w) else None
        return wait_for(shown, timeout, f"the window '{caption}'", interval=0.2)

    def stop_all(self):
        for process in self.started:
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=30)


@pytest.fixture(scope="session")
def installed(wine, screen):
    saver = Saver(wine, screen)
    saver.install()
    return saver


@pytest.fixture
def saver(installed):
    installed.clear_state()
    installed.started = []
    yield installed
    installed.stop_all()
    installed.release_files()
