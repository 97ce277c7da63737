"""The preview: embedded into a window of another program by its number, or an ordinary window
when the number is unusable; it ends with the window it lives in, quietly: status 0, and no
speed stored."""

import pytest
from Xlib import X

from support import FORM_CAPTION, read_registry, registry_text, wait_until, write_registry


@pytest.fixture
def host(xserver):
    """A stand-in for the display settings' preview area."""
    with xserver.window_for_a_test(50, 50, 200, 150, name="Preview host") as window:
        yield window


def child_named(xserver, parent, name):
    for child in parent.query_tree().children:
        if xserver.window_name(child) == name:
            return child
    return None


@pytest.mark.parametrize("spelling", ["decimal", "dollar hexadecimal"])
def test_the_form_becomes_a_152_by_112_child_and_ends_with_its_parent(xserver, launch, home,
                                                                      host, spelling):
    # No speed stored: a run that closed its form would store one.
    write_registry(home, registry_text(use_password=0))
    number = str(host.id) if spelling == "decimal" else f"${host.id:X}"
    preview = launch("/p", number)
    child = wait_until(lambda: child_named(xserver, host, FORM_CAPTION), 10, "the embedded form")
    wait_until(lambda: child.get_attributes().map_state == X.IsViewable, 5, "it to be shown")
    geometry = child.get_geometry()
    assert (geometry.x, geometry.y, geometry.width, geometry.height) == (0, 0, 152, 112)
    # The slideshow runs inside: the title card is drawn in it.
    wait_until(lambda: xserver.screenshot(50, 50, 152, 112).convert("L").getextrema()[1] > 100,
               5, "the title card to be drawn in it")

    host.destroy()
    xserver.x.sync()
    assert preview.wait_exit(timeout=10) == 0
    assert '"Speed"' not in read_registry(home)


def test_without_a_usable_number_the_form_is_an_ordinary_window_at_its_place(xserver, launch):
    preview = launch("/p", "abc")
    window = xserver.wait_for_window(FORM_CAPTION)
    geometry = window.get_geometry()
    assert (geometry.x, geometry.y, geometry.width, geometry.height) == (289, 329, 711, 536)
    assert window.query_tree().parent == xserver.root
    assert preview.alive()


@pytest.mark.parametrize("gone", ["never", "before the start", "as it starts"])
def test_a_preview_whose_window_is_gone_ends_at_once_and_lets_the_saver_start(xserver, launch,
                                                                             gone):
    if gone == "never":
        preview = launch("/p", str(0x7FFFFFF0))  # above any resource the server hands out here
    else:
        window = xserver.plain_window(50, 50, 200, 150)
        if gone == "before the start":
            window.destroy()
            xserver.x.sync()
        preview = launch("/p", str(window.id))
        if gone == "as it starts":
            window.destroy()
            xserver.x.sync()
    assert preview.wait_exit(timeout=5) == 0
    assert xserver.mapped_window(FORM_CAPTION) is None
    assert "error" not in preview.output().lower()
    # It held the single-instance guard only while it ran: a settings dialog, which that guard
    # keeps from starting, opens.
    launch("/c")
    xserver.wait_for_window(FORM_CAPTION)
