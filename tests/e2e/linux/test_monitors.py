"""Every monitor covered in full screen: the saver on the primary monitor, black on the others;
input on any of them is the saver's, and with the password on, the prompt shows on the primary
monitor while all of them stay covered. Each test runs with the primary monitor at the screen's
top left, and with it to the right of the other one."""

import pytest
from Xlib import X
from Xlib.error import BadDrawable, BadWindow

from support import (FORM_CAPTION, OTHER_PROGRAM, PAM_AVAILABLE, PASSWORD, PROMPT_CAPTION, XServer,
                     ask_to_close, shows_title_card, start_locked_saver,
                     wait_until)

LEFT = ("LEFT", 0, 0, 1280, 1024)
RIGHT = ("RIGHT", 1280, 0, 1024, 768)
# The primary monitor, then the other one. The first goes on the screen's output, which makes it
# the primary one.
LAYOUTS = {"primary at the top left": (LEFT, RIGHT), "primary on the right": (RIGHT, LEFT)}
# Monitors that show the same place, for the tests that ask for them.
CLONES = {"a taller monitor cloning the primary": (("WIDE", 0, 0, 1600, 900), ("TALL", *LEFT[1:]))}


@pytest.fixture(scope="module", params=list(LAYOUTS))
def xserver(request):
    server = XServer(2304, 1024)
    server.primary, server.other = {**LAYOUTS, **CLONES}[request.param]
    server.split_into_monitors([server.primary, server.other])
    yield server
    server.stop()


def geometry_of(xserver, window):
    geometry = window.get_geometry()
    x, y = xserver.origin(window)
    return x, y, geometry.width, geometry.height


def covers(xserver):
    """Where our covers are: nameless windows that stay out of a window manager's hands (the
    saver's own and its prompt have names)."""
    found = []
    for window, name in xserver.top_level_windows():
        try:
            attributes = window.get_attributes()
            if not name and attributes.map_state == X.IsViewable and attributes.override_redirect:
                found.append(geometry_of(xserver, window))
        except (BadWindow, BadDrawable):
            pass  # closed while we looked: a cover of a monitor that went
    return found


def black(xserver, monitor):
    _, left, top, width, height = monitor
    return xserver.screenshot(left, top, width, height).getextrema() == ((0, 0),) * 3


def centre_of(monitor):
    _, left, top, width, height = monitor
    return left + width // 2, top + height // 2


def start_saver(xserver, launch):
    saver = launch("/s")
    form = xserver.wait_for_window(FORM_CAPTION)
    assert geometry_of(xserver, form) == xserver.primary[1:]
    wait_until(lambda: covers(xserver) == [xserver.other[1:]], 10, "a cover over the other")
    return saver


def test_the_saver_takes_the_primary_monitor_and_a_black_cursorless_cover_the_other(xserver,
                                                                                    launch):
    saver = start_saver(xserver, launch)
    placed, boxes = shows_title_card(xserver, *xserver.primary[1:])
    assert placed, boxes
    wait_until(lambda: black(xserver, xserver.other), 5, "the other monitor to be black")
    xserver.xdotool("mousemove", *centre_of(xserver.other))
    assert xserver.cursor_blank()
    assert saver.alive()


@pytest.mark.parametrize("where", ["other", "primary"])
@pytest.mark.parametrize("what", ["key", "move"])
def test_input_on_either_monitor_ends_it(xserver, launch, where, what):
    saver = start_saver(xserver, launch)
    x, y = centre_of(getattr(xserver, where))
    xserver.xdotool("mousemove", x, y)
    if what == "key":
        xserver.xdotool("key", "a")
    else:
        xserver.xdotool("mousemove", x + 10, y)
    assert saver.wait_exit(timeout=5) == 0
    wait_until(lambda: not covers(xserver), 5, "the cover to close")


@pytest.mark.parametrize("xserver", list(CLONES), indirect=True)
def test_where_a_clone_shows_more_than_the_primary_it_is_black_and_the_slideshow_stays(
        xserver, launch, sentinel):
    saver = launch("/s")
    form = xserver.wait_for_window(FORM_CAPTION)
    assert geometry_of(xserver, form) == xserver.primary[1:]
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    sentinel.arm()
    placed, boxes = shows_title_card(xserver, *xserver.primary[1:])
    assert placed, boxes
    sentinel.watch()
    sentinel.assert_held()
    assert saver.alive()


def test_covers_follow_monitors_that_come_and_go(xserver, launch):
    name, left, top, width, height = xserver.other
    moved = ("MOVED", left, top + 100, width - 100, height - 100)
    saver = start_saver(xserver, launch)
    xserver.remove_monitor(name)
    try:
        wait_until(lambda: not covers(xserver), 5, "the cover of the removed monitor to close")
        xserver.add_monitor(moved)
        wait_until(lambda: covers(xserver) == [moved[1:]], 5, "a cover over the new one")
        xserver.remove_monitor(moved[0])
        wait_until(lambda: not covers(xserver), 5, "that cover to close")
        assert saver.alive()
    finally:
        xserver.add_monitor(xserver.other)


def test_the_settings_dialog_is_centred_on_the_primary_monitor(xserver, launch):
    launch("/c")
    dialog = xserver.wait_for_window(FORM_CAPTION)
    x, y, width, height = geometry_of(xserver, dialog)
    assert (x + width // 2, y + height // 2) == pytest.approx(centre_of(xserver.primary), abs=1)


@pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")
def test_the_password_prompt_shows_on_the_primary_monitor_while_both_stay_covered(
        xserver, launch, home, pam):
    saver = start_locked_saver(xserver, launch, home, pam)
    wait_until(lambda: covers(xserver) == [xserver.other[1:]], 10, "a cover over the other")
    xserver.xdotool("mousemove", *centre_of(xserver.other))
    prompt = ask_to_close(xserver)
    x, y, width, height = geometry_of(xserver, prompt)
    assert (x + width / 2, y + height / 2) == pytest.approx(centre_of(xserver.primary), abs=1)
    assert covers(xserver) == [xserver.other[1:]] and black(xserver, xserver.other)

    xserver.xdotool("type", "--delay", "10", PASSWORD)
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0
    wait_until(lambda: not covers(xserver), 5, "the cover to close")


@pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")
def test_every_monitor_is_covered_again_after_the_prompt_closes(xserver, launch, home, pam):
    saver = start_locked_saver(xserver, launch, home, pam)
    wait_until(lambda: covers(xserver) == [xserver.other[1:]], 10, "a cover over the other")
    ask_to_close(xserver)
    # Over both monitors while our prompt is up; the prompt alone stays over it.
    xserver.plain_window(0, 0, *xserver.size, OTHER_PROGRAM)
    wait_until(lambda: not black(xserver, xserver.other), 5, "the other window over the cover")
    xserver.xdotool("key", "Escape")
    xserver.wait_until_gone(PROMPT_CAPTION)
    wait_until(lambda: black(xserver, xserver.other), 5, "the other monitor black again")
    assert saver.alive()
