"""Other programs cannot uncover the locked screen: whatever another client does to the saver's
window or to a monitor's cover (unmap, destroy, reparent, move, resize) is undone at once, an X
error it causes is survived, a lock that another program's grab keeps from the keyboard says so
instead of pretending, and a display that goes away is said where the user looks. Two monitors
side by side: the saver on the primary one, a cover on the other."""

import pytest
from Xlib import X, display as xdisplay
from Xlib.error import BadWindow

from support import (FORM_CAPTION, PAM_AVAILABLE, PROMPT_CAPTION, Saver,
                     XServer, ask_to_close, copy_binary, lit_bbox, registry_text, start_locked_saver, wait_until,
                     user_log, wrong_then_right_password, write_registry)

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")

PRIMARY = ("PRIMARY", 0, 0, 1024, 768)
OTHER = ("OTHER", 1024, 0, 1024, 768)
NOT_LOCKED = "The screen is not locked: another program holds the keyboard."


@pytest.fixture(scope="module")
def xserver():
    server = XServer(2048, 768)
    server.split_into_monitors([PRIMARY, OTHER])
    yield server
    server.stop()


def saver_window(xserver):
    return xserver.mapped_window(FORM_CAPTION)


def cover_window(xserver):
    """Our cover: the one nameless top-level window that stays out of a window manager's hands."""
    for window, name in xserver.top_level_windows():
        try:
            attributes = window.get_attributes()
            if not name and attributes.override_redirect and attributes.map_state == X.IsViewable:
                return window
        except BadWindow:
            pass
    return None


TARGETS = {"saver": (saver_window, PRIMARY[1:]), "cover": (cover_window, OTHER[1:])}


def placed(xserver, find, place):
    """The window `find` gives, once it is back on the root, shown, where it belongs."""
    window = find(xserver)
    try:
        if window is None or window.query_tree().parent != xserver.root:
            return None
        geometry = window.get_geometry()
        where = (geometry.x, geometry.y, geometry.width, geometry.height)
        return window if where == place and geometry.border_width == 0 else None
    except BadWindow:
        return None


def stranger(xserver):
    """Another program's window, never shown."""
    screen = xserver.x.screen()
    return screen.root.create_window(0, 0, 200, 200, 0, screen.root_depth, X.InputOutput,
                                     X.CopyFromParent)


def reparent_into_a_window_that_goes(xserver, window):
    # Our window goes with its new parent before our program hears of the move: putting it back
    # fails on the server.
    parent = stranger(xserver)
    window.reparent(parent, 0, 0)
    parent.destroy()


# What another client does to the window, and whether that makes a request of ours fail.
TAMPERINGS = {
    "unmap": (lambda xserver, window: window.unmap(), False),
    "destroy": (lambda xserver, window: window.destroy(), False),
    "reparent": (lambda xserver, window: window.reparent(stranger(xserver), 10, 10), False),
    "move": (lambda xserver, window: window.configure(x=window.get_geometry().x + 100, y=50),
             False),
    "resize": (lambda xserver, window: window.configure(width=300, height=200, border_width=5),
               False),
    "reparent into a window that goes": (reparent_into_a_window_that_goes, True),
}


@pytest.mark.parametrize("tampering", list(TAMPERINGS))
@pytest.mark.parametrize("target", list(TARGETS))
def test_what_another_client_does_to_our_windows_is_undone(xserver, launch, home, pam, sentinel,
                                                           target, tampering):
    find, place = TARGETS[target]
    tamper, fails_a_request = TAMPERINGS[tampering]
    saver = start_locked_saver(xserver, launch, home, pam)
    window = wait_until(lambda: placed(xserver, find, place), 10, f"the {target} in its place")
    wait_until(lambda: placed(xserver, *TARGETS["cover" if target == "saver" else "saver"]), 10,
               "both monitors covered")
    sentinel.arm()

    tamper(xserver, window)
    xserver.x.sync()
    wait_until(lambda: placed(xserver, find, place), 5, f"the {target} back in its place")
    assert saver.alive()
    if fails_a_request:
        wait_until(lambda: "X error" in user_log(home), 5, "the X error in the user's log")
    wrong_then_right_password(xserver, sentinel, saver)


class KeyboardHog:
    """Another program that holds the keyboard: a grab on a window of its own, on a connection
    of its own, with the keys it gets counted."""

    def __init__(self, xserver):
        self.x = xdisplay.Display(xserver.name)
        root = self.x.screen().root
        self.window = root.create_window(0, 0, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent,
                                         event_mask=X.KeyPressMask)
        self.window.map()
        self.x.sync()
        status = self.window.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
        assert status == X.GrabSuccess
        self.keys = 0

    def count_keys(self):
        while self.x.pending_events():
            if self.x.next_event().type == X.KeyPress:
                self.keys += 1
        return self.keys

    def release(self):
        self.x.ungrab_keyboard(X.CurrentTime)
        self.x.sync()

    def close(self):
        self.window.destroy()
        self.x.close()


@pytest.fixture
def hog(xserver):
    holder = KeyboardHog(xserver)
    yield holder
    holder.close()


def primary_lit_height(xserver):
    _, left, top, width, height = PRIMARY
    box = lit_bbox(xserver.screenshot(left, top, width, height))
    return box[3] - box[1] if box else 0


def test_a_lock_without_the_keyboard_says_so_until_it_gets_it(xserver, launch, tmp_path, home,
                                                              pam, sentinel, hog):
    program = copy_binary(tmp_path)
    write_registry(home, registry_text(speed=-1, use_password=1))
    saver = launch("/s", binary=program, env=pam[0])
    xserver.wait_for_window(FORM_CAPTION)
    sentinel.arm()
    status_file = tmp_path / "tobble-screensaver.ov"
    wait_until(lambda: status_file.exists() and NOT_LOCKED in status_file.read_text(), 5,
               "the status file to say the screen is not locked")
    assert NOT_LOCKED in user_log(home)
    # One line of text on black: no slideshow that looks like a lock.
    wait_until(lambda: 0 < primary_lit_height(xserver) < 60, 5, "the notice alone on screen")

    # A key goes to the program that holds the keyboard, and asks nothing of the saver.
    xserver.xdotool("key", "x")
    wait_until(hog.count_keys, 5, "the key to reach the program holding the keyboard")
    assert saver.alive() and xserver.mapped_window(PROMPT_CAPTION) is None

    hog.release()
    wait_until(lambda: primary_lit_height(xserver) > 200, 5, "the slideshow once the lock holds")
    wrong_then_right_password(xserver, sentinel, saver)
    assert hog.count_keys() == 1


def test_a_lost_display_is_said_on_standard_error_and_in_the_users_log(home, pam):
    # An X server of its own, which the test ends while the lock is up, after a prompt was shown.
    server = XServer(800, 600)
    runs = []

    def launch(*args, binary, env):
        runs.append(Saver(server, home, args, binary, env))
        return runs[-1]

    try:
        try:
            saver = start_locked_saver(server, launch, home, pam)
            ask_to_close(server)
            server.xdotool("key", "Escape")
            server.wait_until_gone(PROMPT_CAPTION)
        finally:
            server.stop()
        assert saver.wait_exit(timeout=10) != 0
        message = "lost the connection to the X display " + server.name
        assert message in saver.output()
        assert message in user_log(home)
    finally:
        for run in runs:
            run.kill()
