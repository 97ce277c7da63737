"""A story of the user's own played by the full-screen saver: its title card and opening caption,
its photos with their captions, and what happens when a photo or the story cannot be read (a
photo deleted while it runs, a story that disappeared, a photo on a file that never answers), and
photos of every turn of the EXIF orientation shown upright."""

import os
import shutil
import time

from support import (FORM_CAPTION, registry_text, shows_title_card,  # puts story_screen on the path
                     user_log, wait_until, write_registry)
from story_screen import (EXAMPLE, ORIENTED, band_rows, expected_picture_rect,  # noqa: I100
                          row_lit as band_lit, shows_photo as photo_shown, shows_ring as ring_shown,
                          shows_upright, write_oriented_story)


def choose(home, path, speed):
    write_registry(home, registry_text(speed=speed, story=path))


def copy_example(tmp_path):
    folder = tmp_path / "pet"
    shutil.copytree(EXAMPLE, folder)
    return folder


def picture(xserver):
    left, top, width, height = expected_picture_rect(*xserver.size)
    return xserver.screenshot(left, top, width, height)


def shows_ring(xserver):
    return ring_shown(picture(xserver))


def shows_photo(xserver, photo, fill=False):
    return photo_shown(picture(xserver), photo, fill)


def row_lit(xserver, name):
    top, bottom = band_rows(xserver.size[1])[name]
    return band_lit(xserver.screenshot(0, top, xserver.size[0], bottom - top))


def test_the_example_plays_its_title_card_then_its_first_photo_with_its_first_caption(
        xserver, launch, home):
    choose(home, EXAMPLE / "story.txt", speed=-1)
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(lambda: shows_ring(xserver), 10, "the story's title card")
    # The first tick puts the first opening caption in the bottom row, under the card.
    wait_until(lambda: row_lit(xserver, "l1"), 10, "the first opening caption")
    assert shows_ring(xserver)

    # The first photo comes with its first caption alone in the bottom row: the row above it
    # holds the last of the empty rows that cleared the opening away.
    beach = EXAMPLE / "photos" / "beach.jpg"
    wait_until(lambda: shows_photo(xserver, beach) and row_lit(xserver, "l1")
               and not row_lit(xserver, "l2"), 60, "the first photo and its first caption")
    assert saver.alive()
    assert user_log(home) == ""


def test_a_photo_deleted_while_the_saver_runs_is_skipped_with_a_line_in_the_log(
        xserver, launch, home, tmp_path):
    pet = copy_example(tmp_path)
    choose(home, pet / "story.txt", speed=-5)
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(lambda: shows_ring(xserver), 10, "the story's title card")
    # The portrait (the second photo too) has been decoded for the card; the photo is not yet.
    os.remove(pet / "photos" / "sofa.jpg")
    wait_until(lambda: "sofa.jpg" in user_log(home), 60, "the skipped photo's line in the log")
    assert shows_photo(xserver, pet / "photos" / "beach.jpg"), "the first photo stays"
    assert user_log(home).count("\n") == 1, user_log(home)
    assert saver.alive()


def test_a_story_that_disappeared_plays_the_built_in_story(xserver, launch, home, tmp_path):
    gone = tmp_path / "moved" / "story.txt"
    choose(home, gone, speed=-1)
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    placed, boxes = shows_title_card(xserver, 0, 0, *xserver.size)
    assert placed, boxes
    assert not shows_ring(xserver)
    assert str(gone) in user_log(home)
    assert saver.alive()


def test_a_photo_that_never_answers_delays_neither_the_first_frame_nor_a_wipe_nor_the_exit(
        xserver, launch, home, tmp_path):
    pet = copy_example(tmp_path)
    os.mkfifo(pet / "photos" / "hung.jpg")  # opened, it never answers
    (pet / "story.txt").write_text(
        "name: Biscuit\nportrait: photos/sofa.jpg\n[opening]\nHello.\n"
        "[photo] photos/hung.jpg\nWaiting.\n[photo fill] photos/garden.png\nThe garden.\n")
    choose(home, pet / "story.txt", speed=-5)
    started = time.monotonic()
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(lambda: shows_ring(xserver), 10, "the story's title card")
    assert time.monotonic() - started < 5

    wait_until(lambda: "hung.jpg" in user_log(home), 30, "the hung photo's line in the log")
    wait_until(lambda: shows_photo(xserver, pet / "photos" / "garden.png", fill=True), 30,
               "the photo after the hung one")

    xserver.xdotool("key", "Escape")
    saver.wait_exit(timeout=5)


def test_photos_of_each_orientation_are_shown_upright(xserver, launch, home, tmp_path):
    choose(home, write_oriented_story(tmp_path / "turned"), speed=-5)
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    for orientation in ORIENTED:
        wait_until(lambda: shows_upright(picture(xserver), orientation), 30,
                   f"the photo of orientation {orientation}, upright")
    assert saver.alive()
    assert user_log(home) == ""
