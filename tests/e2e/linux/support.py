"""Driving the real tobble-screensaver under Xvfb: the X server, the program, and what the
tests read back (windows, pixels, the cursor, files)."""

import contextlib
import getpass
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import sysconfig
from pathlib import Path

import pytest
from PIL import Image
from Xlib import X, display as xdisplay
from Xlib.error import BadWindow

REPO = Path(__file__).resolve().parents[3]
sys.path.insert(0, str(REPO / "tools"))
from xserver import Xvfb, wait_until  # noqa: E402  (the tests import wait_until from here)
sys.path.insert(0, str(REPO / "tests" / "e2e"))
# The tests import the story's screen from here too.
from story_screen import (CAPTION_BANDS, CAPTION_STACK_HEIGHT, band_rows,  # noqa: E402,F401
                          expected_picture_rect, is_yellow)

BINARY = Path(os.environ.get("TOBBLE_SCREENSAVER", REPO / "build" / "linux" / "tobble-screensaver"))
CONTENT = REPO / "content"

FORM_CAPTION = "Tobble screen saver"
ABOUT_CAPTION = "About Tobble screen saver"
PROMPT_CAPTION = "Tobble screen saver password"
OTHER_PROGRAM = "Another program"
LIBDIR = Path("/usr/lib") / (sysconfig.get_config_var("MULTIARCH") or "")
PAM_WRAPPER_LIBRARY = LIBDIR / "libpam_wrapper.so"
PAM_MATRIX = LIBDIR / "pam_wrapper" / "pam_matrix.so"
PAM_AVAILABLE = PAM_WRAPPER_LIBRARY.exists() and PAM_MATRIX.exists()
PASSWORD = "c0rrect-h0rse"  # the user's password in the `pam` fixture's configuration


class XServer(Xvfb):
    """An Xvfb of its own, with an Xlib connection."""

    def __init__(self, width, height):
        super().__init__(width, height)
        self.x = xdisplay.Display(self.name)
        self.x.xfixes_query_version()
        self.root = self.x.screen().root
        # Out of the way of whatever a test looks at (a hovered widget is drawn differently).
        self.root.warp_pointer(0, 0)
        self.x.sync()

    def plain_window(self, left, top, width, height, name=None):
        """A white window of the test's own, shown, standing in for another program's."""
        screen = self.x.screen()
        window = screen.root.create_window(left, top, width, height, 0, screen.root_depth,
                                           X.InputOutput, X.CopyFromParent,
                                           background_pixel=screen.white_pixel)
        if name:
            window.set_wm_name(name)
        window.map()
        self.x.sync()
        return window

    @contextlib.contextmanager
    def window_for_a_test(self, *geometry, name=None):
        """A plain window, destroyed at the end unless the test destroyed it."""
        window = self.plain_window(*geometry, name)
        try:
            yield window
        finally:
            try:
                window.destroy()
                self.x.sync()
            except Exception:
                pass  # destroyed by the test

    def split_into_monitors(self, monitors):
        """Splits the screen into RandR monitors: (name, left, top, width, height), the first one
        on the screen's output (which some hosts need to see it as a monitor of its own)."""
        for index, monitor in enumerate(monitors):
            self.add_monitor(monitor, "screen" if index == 0 else "none")

    def add_monitor(self, monitor, output="none"):
        name, left, top, width, height = monitor
        geometry = f"{width}/{width * 264 // 1000}x{height}/{height * 264 // 1000}+{left}+{top}"
        subprocess.run(["xrandr", "--display", self.name, "--setmonitor", name, geometry, output],
                       check=True)

    def remove_monitor(self, name):
        subprocess.run(["xrandr", "--display", self.name, "--delmonitor", name], check=True)

    def stop(self):
        self.x.close()
        super().stop()

    def env(self):
        return {"DISPLAY": self.name}

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env={**os.environ, **self.env()}, check=True)

    # ---- Pixels ----
    def screenshot(self, left=0, top=0, width=None, height=None):
        width = self.size[0] - left if width is None else width
        height = self.size[1] - top if height is None else height
        raw = self.root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (width, height), raw.data, "raw", "BGRX")

    def cursor_blank(self):
        image = self.x.xfixes_get_cursor_image(self.root)
        return not any(pixel >> 24 for pixel in image.cursor_image)

    # ---- Windows ----
    def top_level_windows(self):
        """(window, name) of every child of the root, top of the stacking order first."""
        found = []
        for window in reversed(self.root.query_tree().children):
            try:
                found.append((window, self.window_name(window)))
            except BadWindow:
                pass
        return found

    def window_name(self, window):
        name = window.get_full_property(self.x.intern_atom("_NET_WM_NAME"), 0)
        if name is not None:
            return name.value.decode("utf-8", "replace")
        return window.get_wm_name()

    def mapped_window(self, name):
        for window, window_title in self.top_level_windows():
            if window_title == name and is_viewable(window):
                return window
        return None

    def wait_for_window(self, name, timeout=10):
        return wait_until(lambda: self.mapped_window(name), timeout, f"a window '{name}'")

    def wait_until_gone(self, name, timeout=10):
        wait_until(lambda: self.mapped_window(name) is None, timeout, f"'{name}' to close")

    def origin(self, window):
        translated = window.translate_coords(self.root, 0, 0)
        return -translated.x, -translated.y

    def click(self, x, y):
        self.xdotool("mousemove", x, y, "click", 1)

    def send_close_box(self, window):
        """What a window manager sends when the user clicks a window's close box."""
        from Xlib.protocol import event
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        self.x.flush()


class MapWatch:
    """Every window mapped on the screen from now on, seen on a connection of its own."""

    def __init__(self, xserver):
        self.x = xdisplay.Display(xserver.name)
        self.x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()

    def mapped(self):
        self.x.sync()
        windows = []
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type == X.MapNotify:
                windows.append(event.window.id)
        self.x.close()
        return windows


def is_viewable(window):
    try:
        return window.get_attributes().map_state == X.IsViewable
    except BadWindow:
        return False


def registry_text(speed=None, use_password=None, story=None, fill=False):
    """A registry file in the regedit format with the speed (text), the chosen story (its path)
    with whether it fills the screen, and the password setting (an int: DWORD; a str: a text
    value)."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    saver = [f'"Speed"="{speed}"'] if speed is not None else []
    saver += [f'"Story"="{story}"'] if story is not None else []
    saver += ['"FillScreen"="1"'] if fill else []
    if saver:
        lines += ["[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]",
                  *saver, ""]
    if use_password is not None:
        value = f"dword:{use_password:08x}" if isinstance(use_password, int) else f'"{use_password}"'
        lines += ["[HKEY_CURRENT_USER\\Control Panel\\Desktop]", f'"ScreenSaveUsePassword"={value}', ""]
    return "\r\n".join(lines)


def sanitizer_options(home, user):
    """A sanitizer build keeps the settings it was given. Another user may not reach the
    suppressions file in the source tree, so that user's runs read a copy in their home."""
    options = {k: v for k, v in os.environ.items()
               if k in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
    if user and "LSAN_OPTIONS" in options:
        settings = []
        for setting in options["LSAN_OPTIONS"].split(":"):
            if setting.startswith("suppressions="):
                copy = home / "lsan.supp"
                shutil.copyfile(setting.split("=", 1)[1], copy)
                setting = f"suppressions={copy}"
            settings.append(setting)
        options["LSAN_OPTIONS"] = ":".join(settings)
    return options


class Saver:
    """One run of the program with its own home, configuration and Windows directory."""

    runs = 0

    def __init__(self, xserver, home, args, binary, extra_env, preexec_user=None):
        Saver.runs += 1
        self.xserver = xserver
        self.home = home
        self.stdout_path = home / f"stdout-{Saver.runs}.txt"
        self.stderr_path = home / f"stderr-{Saver.runs}.txt"
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / "config"),
            "ORVANE_WINDOWS_DIR": str(home / "windows"),
            "LANG": "C.UTF-8",
            **sanitizer_options(home, preexec_user),
            **xserver.env(),
            **(extra_env or {}),
        }
        command = [str(binary), *map(str, args)]
        if preexec_user:
            account = pwd.getpwnam(preexec_user)
            command = ["setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}",
                       "--clear-groups", "--", *command]
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.process = subprocess.Popen(command, env=env, stdout=out, stderr=err)

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout=timeout)

    def output(self):
        return self.stdout_path.read_text(errors="replace") + self.stderr_path.read_text(errors="replace")

    def kill(self):
        if self.alive():
            self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=10)


def pam_config(directory, user):
    """A PAM configuration in `directory` where `user`'s password is PASSWORD: the real PAM
    library with a test module (pam_wrapper and pam_matrix) behind the service
    "tobble-screensaver". Returns the program's environment for it and the password file."""
    if b"__asan_init" in BINARY.read_bytes():
        pytest.skip("PAM's test wrapper loads PAM with RTLD_DEEPBIND, which the sanitizer "
                    "runtime refuses")
    services = directory / "pam.d"
    services.mkdir()
    passdb = directory / "passdb"
    passdb.write_text(f"{user}:{PASSWORD}:tobble-screensaver\n")
    stack = "".join(f"{kind} required {PAM_MATRIX} passdb={passdb}\n"
                    for kind in ("auth", "account", "password"))
    for service in ("tobble-screensaver", "other"):
        (services / service).write_text(stack)
    env = {"LD_PRELOAD": str(PAM_WRAPPER_LIBRARY), "PAM_WRAPPER": "1",
           "PAM_WRAPPER_SERVICE_DIR": str(services)}
    return env, passdb


@pytest.fixture
def pam(tmp_path):
    """A PAM configuration where the current user's password is PASSWORD (see pam_config); the
    conftest files of the end-to-end tests take this fixture from here."""
    return pam_config(tmp_path, getpass.getuser())


def make_home(root):
    for sub in ("config/orvane", "config/gtk-3.0", "windows"):
        (root / sub).mkdir(parents=True, exist_ok=True)
    # A steady text cursor, so that a screenshot changes only when the program changes.
    (root / "config" / "gtk-3.0" / "settings.ini").write_text("[Settings]\ngtk-cursor-blink=false\n")
    return root


def write_registry(home, text):
    (home / "config" / "orvane" / "registry.reg").write_text(text, newline="")


def user_log(home):
    """The user's own log, where a running saver writes its errors."""
    path = home / ".local" / "state" / "orvane" / "tobble-screensaver.log"
    return path.read_text(errors="replace") if path.exists() else ""


def read_registry(home):
    path = home / "config" / "orvane" / "registry.reg"
    if not path.exists():
        return ""
    with open(path, newline="", errors="replace") as registry:  # line ends as written
        return registry.read()


def copy_binary(directory):
    """The program and its dialogs' module, which it loads from beside itself."""
    target = directory / BINARY.name
    shutil.copy2(BINARY, target)
    module = BINARY.with_name(BINARY.name + "-gtk.so")
    shutil.copy2(module, directory / module.name)
    return target


# The build identity the program and its dialogs' module both carry.
BUILD_IDENTITY = re.compile(rb"tobble-screensaver build [^\0]+")


def another_build(module_bytes):
    """The module's bytes as another build of the same version would carry them: the last
    character of its identity's hash changed."""
    match = BUILD_IDENTITY.search(module_bytes)
    assert match, "the module carries no build identity"
    identity = match.group()
    other = identity[:-1] + (b"0" if identity[-1:] != b"0" else b"1")
    return module_bytes[:match.start()] + other + module_bytes[match.end():]


# ---- Reading the saver's screen ----

def expected_title_card_box(width, height):
    """The box (left, top, right, bottom) the title card's drawn pixels fill on a full-screen
    saver of that size."""
    left, top, pw, ph = expected_picture_rect(width, height)
    card = Image.open(CONTENT / "title.bmp").convert("RGB")
    scale = pw / card.width
    cl, ct, cr, cb = lit_bbox(card)
    return (left + cl * scale, top + ct * scale, left + cr * scale, top + cb * scale)


def shows_title_card(xserver, left, top, width, height, timeout=10):
    """Waits for the title card on a full-screen saver of that size at that place; returns the box
    it fills there and the one expected."""
    band_top = height - CAPTION_STACK_HEIGHT
    shown = settled(lambda: lit_bbox(xserver.screenshot(left, top, width, band_top)), timeout,
                    "the title card")
    expected = expected_title_card_box(width, height)
    # The scaling filter may blur an edge by a pixel or so.
    return all(abs(a - b) <= 2.5 for a, b in zip(shown, expected)), (shown, expected)


def yellow_extent(image, top, bottom):
    """Leftmost and rightmost column with yellow pixels in image rows [top, bottom), or None."""
    pixels = image.load()
    columns = [x for x in range(image.width)
               if any(is_yellow(pixels[x, y]) for y in range(top, bottom))]
    return (columns[0], columns[-1]) if columns else None


def lit_bbox(image, threshold=60):
    """Bounding box (left, top, right, bottom) of the pixels that are not near black."""
    mask = image.convert("L").point(lambda v: 255 if v > threshold else 0)
    return mask.getbbox()


def settled(read, timeout, what):
    """What `read` gives once something is there and two reads in a row agree: a picture reaches
    the screen in a few requests, one strip after the other."""
    last = wait_until(read, timeout, what)
    while (again := read()) != last:
        last = again
    return last


class Captions:
    """Watches the caption rows of the screen."""

    def __init__(self, xserver, size=None):
        """`size`: of a saver that fills less than the screen, from its top left corner."""
        self.xserver = xserver
        self.width, self.height = size or xserver.size
        self.rows = band_rows(self.height)
        self.top = self.rows["l8"][0]

    def extents(self):
        shot = self.xserver.screenshot(0, self.top, self.width, self.height - self.top)
        return {name: yellow_extent(shot, top - self.top, bottom - self.top)
                for name, (top, bottom) in self.rows.items()}

    def wait_for_change(self, timeout=5):
        """Waits for the next tick to change what the rows show: the program has handled
        everything that reached it before. A tick's rows reach the screen one after the other,
        so what the tick shows is what stays once they have all come."""
        before = self.extents()
        wait_until(lambda: self.extents() != before, timeout, "a caption tick")
        return settled(self.extents, timeout, "a caption tick")


# ---- The password over the saver (with the `pam` fixture) ----

def start_locked_saver(xserver, launch, home, pam, setting=1, binary=BINARY):
    write_registry(home, registry_text(speed=-1, use_password=setting))
    saver = launch("/s", binary=binary, env=pam[0])
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    return saver


def ask_to_close(xserver, saver=None):
    """A key wakes the locked saver; its prompt comes. Given the saver, one that ends instead is
    a lock that opened without the password."""
    xserver.xdotool("key", "x")
    prompt = wait_until(lambda: xserver.mapped_window(PROMPT_CAPTION)
                        or (saver is not None and not saver.alive()), 10, "the password prompt")
    if saver is not None:
        assert saver.alive(), "the lock opened without asking for the password"
    # The cursor shows while the prompt is up.
    wait_until(lambda: not xserver.cursor_blank(), 5, "the cursor to show")
    return prompt


def answer_prompt(xserver, password, saver=None):
    """Wakes the locked saver and answers its prompt."""
    ask_to_close(xserver, saver)
    xserver.xdotool("type", "--delay", "10", password)
    xserver.xdotool("key", "Return")


def wrong_then_right_password(xserver, sentinel, saver):
    """A wrong password keeps the lock up; the right one ends it. The sentinel held throughout."""
    answer_prompt(xserver, "wr0ng", saver)
    xserver.wait_until_gone(PROMPT_CAPTION)
    assert saver.alive(), saver.output()
    ask_to_close(xserver, saver)
    xserver.xdotool("type", "--delay", "10", PASSWORD)
    sentinel.assert_held()
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0, saver.output()


def on_top(xserver):
    """The name of the topmost window."""
    return xserver.top_level_windows()[0][1]
