"""Other programs cannot uncover the locked screen: whatever another client does to the saver's
window or to a monitor's cover (unmap, destroy, reparent, move, resize) is undone at once, an X
error it causes is survived, and a display that goes away is said where the user looks. Two
monitors side by side: the saver on the primary one, a cover on the other."""

import pytest
from Xlib import X
from Xlib.error import BadWindow

from support import (BINARY, FORM_CAPTION, PAM_AVAILABLE, PASSWORD, PROMPT_CAPTION, Saver,
                     XServer, ask_to_close, start_locked_saver, wait_until)

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")

WRONG = "wr0ng-guess"
PRIMARY = ("PRIMARY", 0, 0, 1024, 768)
OTHER = ("OTHER", 1024, 0, 1024, 768)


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


def log_text(home):
    path = home / ".local" / "state" / "orvane" / "tobble-screensaver.log"
    return path.read_text(errors="replace") if path.exists() else ""


def wrong_then_right(xserver, saver, sentinel):
    ask_to_close(xserver)
    xserver.xdotool("type", "--delay", "10", WRONG)
    xserver.xdotool("key", "Return")
    xserver.wait_until_gone(PROMPT_CAPTION)
    assert saver.alive()
    sentinel.assert_held()
    ask_to_close(xserver)
    xserver.xdotool("type", "--delay", "10", PASSWORD)
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0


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
        wait_until(lambda: "X error" in log_text(home), 5, "the X error in the user's log")
    wrong_then_right(xserver, saver, sentinel)


def test_a_lost_display_is_said_on_standard_error_and_in_the_users_log(home, pam):
    # An X server of its own, which the test ends while the lock is up; the dialogs' toolkit has
    # been started by then, as a prompt was shown.
    server = XServer(800, 600)
    runs = []

    def launch(*args, env):
        runs.append(Saver(server, home, args, BINARY, env))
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
        assert message in log_text(home)
    finally:
        for run in runs:
            run.kill()
