"""The full-screen saver as the user meets it: the caption crawl, what ends it and what does
not, and the hidden cursor."""

import time

import pytest

from support import FORM_CAPTION, Captions, registry_text, wait_until, write_registry

ONE_SECOND_TICKS = -1  # the stored speed that makes a tick every 1000 ms


@pytest.fixture
def saver(xserver, launch, home):
    write_registry(home, registry_text(speed=ONE_SECOND_TICKS))
    run = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    return run


def test_captions_enter_at_the_bottom_and_climb_one_row_per_tick(xserver, saver):
    captions = Captions(xserver)
    first = wait_until(lambda: (e := captions.extents())["l1"] and e, 6, "the first caption")
    t1 = time.monotonic()
    assert not any(first[name] for name in ("Label1", "l2", "l3"))
    second = captions.wait_for_change()
    t2 = time.monotonic()
    third = captions.wait_for_change()
    t3 = time.monotonic()
    assert second["l1"] and second["l2"] and not second["l3"]
    assert third["l1"] and third["l2"] and third["l3"]
    assert not (second["Label1"] or third["Label1"])
    # The line that was in the bottom row is one row higher, in that row's smaller type (24 / 32).
    width_before = first["l1"][1] - first["l1"][0]
    width_after = second["l2"][1] - second["l2"][0]
    assert abs(width_after / width_before - 24 / 32) < 0.1
    for interval in (t2 - t1, t3 - t2):
        assert 0.75 < interval < 1.3, interval


@pytest.mark.parametrize("key", ["a", "Escape", "Return", "space"])
def test_a_key_with_a_character_ends_it(xserver, saver, key):
    xserver.xdotool("key", key)
    assert saver.wait_exit(timeout=5) == 0
    xserver.wait_until_gone(FORM_CAPTION)


def test_keys_without_a_character_do_not_end_it(xserver, saver):
    captions = Captions(xserver)
    xserver.xdotool("key", "shift", "Left", "F5")
    captions.wait_for_change()
    assert saver.alive()


def test_the_pointer_must_move_more_than_five_pixels(xserver, saver):
    captions = Captions(xserver)
    xserver.xdotool("mousemove", 100, 100)  # the first position seen is the origin
    xserver.xdotool("mousemove", 105, 95)
    xserver.xdotool("mousemove", 95, 105)
    captions.wait_for_change()
    assert saver.alive()
    xserver.xdotool("mousemove", 106, 100)
    assert saver.wait_exit(timeout=5) == 0
