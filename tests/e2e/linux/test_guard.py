"""Only one copy runs at a time on a display: the guard dies with its process, however it
ends."""

import pytest

from support import FORM_CAPTION, XServer, registry_text, write_registry


@pytest.mark.parametrize("args", [["/s"], ["/p", "123"], ["/c"], ["/a"], []],
                         ids=["full-screen", "preview", "settings", "password", "no-argument"])
def test_a_second_copy_ends_at_once_without_a_window(xserver, launch, home, args):
    first = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    second = launch(*args)
    assert second.wait_exit(timeout=5) == 0
    names = [name for _, name in xserver.top_level_windows()]
    assert names.count(FORM_CAPTION) == 1
    assert first.alive()


def test_after_the_first_copy_is_killed_a_new_one_starts(xserver, launch, home):
    write_registry(home, registry_text(speed=-1))
    first = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    first.kill()
    xserver.wait_until_gone(FORM_CAPTION)
    second = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    assert second.alive()


def test_one_copy_per_display_however_the_display_is_spelled(xserver, launch):
    other = XServer(800, 600)
    try:
        first = launch("/s")
        xserver.wait_for_window(FORM_CAPTION)
        beside = launch("/s", env=other.env())
        other.wait_for_window(FORM_CAPTION)
        # The same display with its screen number spelled out is the same place.
        again = launch("/s", env={"DISPLAY": f"{xserver.name}.0"})
        assert again.wait_exit(timeout=5) == 0
        assert first.alive() and beside.alive()
    finally:
        other.stop()
