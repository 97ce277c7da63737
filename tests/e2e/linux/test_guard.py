"""Only one copy runs at a time: the guard dies with its process, however it ends."""

import pytest

from support import FORM_CAPTION, registry_text, write_registry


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
