"""Every monitor covered in full screen: the saver on the primary monitor, black on the others;
input on any of them is the saver's, and with the password on, the prompt shows on the primary
monitor while all of them stay covered."""

import pytest

from support import (FORM_CAPTION, PAM_AVAILABLE, PASSWORD, XServer, ask_to_close, is_viewable,
                     shows_title_card, start_locked_saver, wait_until)

LEFT = ("LEFT", 0, 0, 1280, 1024)  # the primary monitor
RIGHT = ("RIGHT", 1280, 0, 1024, 768)


@pytest.fixture(scope="module")
def xserver():
    server = XServer(2304, 1024)
    server.split_into_monitors([LEFT, RIGHT])
    yield server
    server.stop()


def geometry_of(xserver, window):
    geometry = window.get_geometry()
    x, y = xserver.origin(window)
    return x, y, geometry.width, geometry.height


def cover_over(xserver, monitor):
    """Our black window over that monitor, once it is shown."""
    def find():
        for window, name in xserver.top_level_windows():
            if (name != FORM_CAPTION and is_viewable(window) and
                    window.get_attributes().override_redirect and
                    geometry_of(xserver, window) == monitor[1:]):
                return window
        return None

    return wait_until(find, 10, f"a cover over {monitor[0]}")


def covers(xserver):
    """Where our covers are: the windows beside the saver's own that stay out of a window
    manager's hands."""
    return [geometry_of(xserver, window) for window, name in xserver.top_level_windows()
            if name != FORM_CAPTION and is_viewable(window) and
            window.get_attributes().override_redirect]


def black(xserver, monitor):
    _, left, top, width, height = monitor
    return xserver.screenshot(left, top, width, height).getextrema() == ((0, 0),) * 3


def start_saver(xserver, launch):
    saver = launch("/s")
    form = xserver.wait_for_window(FORM_CAPTION)
    assert geometry_of(xserver, form) == LEFT[1:]
    cover_over(xserver, RIGHT)
    return saver


def test_the_saver_takes_the_primary_monitor_and_a_black_cursorless_cover_the_other(xserver,
                                                                                    launch):
    saver = start_saver(xserver, launch)
    placed, boxes = shows_title_card(xserver, *LEFT[1:])
    assert placed, boxes
    wait_until(lambda: black(xserver, RIGHT), 5, "the other monitor to be black")
    xserver.xdotool("mousemove", 1800, 400)
    assert xserver.cursor_blank()
    assert saver.alive()


@pytest.mark.parametrize("action", [("mousemove", 1800, 400, "key", "a"),
                                    ("mousemove", 600, 400, "key", "a"),
                                    ("mousemove", 1800, 400, "mousemove", 1810, 400)],
                         ids=["key over the cover", "key over the saver", "move over the cover"])
def test_input_on_either_monitor_ends_it(xserver, launch, action):
    saver = start_saver(xserver, launch)
    xserver.xdotool(*action)
    assert saver.wait_exit(timeout=5) == 0
    wait_until(lambda: not covers(xserver), 5, "the cover to close")


def test_covers_follow_monitors_that_come_and_go(xserver, launch):
    lower = ("LOWER", 1280, 256, 1024, 768)
    saver = start_saver(xserver, launch)
    xserver.remove_monitor("RIGHT")
    try:
        wait_until(lambda: not covers(xserver), 5, "the cover of the removed monitor to close")
        xserver.add_monitor(lower)
        wait_until(lambda: covers(xserver) == [lower[1:]], 5, "a cover over the new one")
        xserver.remove_monitor("LOWER")
        wait_until(lambda: not covers(xserver), 5, "that cover to close")
        assert saver.alive()
    finally:
        xserver.add_monitor(RIGHT)


@pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")
def test_the_password_prompt_shows_on_the_primary_monitor_while_both_stay_covered(
        xserver, launch, home, pam):
    saver = start_locked_saver(xserver, launch, home, pam)
    cover = cover_over(xserver, RIGHT)
    xserver.xdotool("mousemove", 1800, 400)
    prompt = ask_to_close(xserver)
    x, y, width, height = geometry_of(xserver, prompt)
    _, left, top, monitor_width, monitor_height = LEFT
    assert abs(x + width / 2 - (left + monitor_width / 2)) <= 1
    assert abs(y + height / 2 - (top + monitor_height / 2)) <= 1
    assert is_viewable(cover) and black(xserver, RIGHT)

    xserver.xdotool("type", "--delay", "10", PASSWORD)
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0
    assert not is_viewable(cover)
