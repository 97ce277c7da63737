"""A story of the user's own played by the full-screen saver: its title card and opening caption,
its photos with their captions, and what happens when a photo or the story cannot be read (a
photo deleted while it runs, a story that disappeared, a story or photo its user may not read, a
photo over 300 megapixels, a photo on a file that never answers), and photos of every turn of the
EXIF orientation shown upright."""

import os
import shutil
import struct
import time
import zlib

import pytest
from PIL import Image

from support import (BINARY, FORM_CAPTION, Captions,  # puts story_screen on the path
                     registry_text, shows_title_card, user_log, wait_until, write_registry)
from story_screen import (EXAMPLE, ORIENTED, RED, band_rows, expected_picture_rect,  # noqa: I100
                          plays_the_example_start,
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
    plays_the_example_start(lambda: picture(xserver), lambda row: row_lit(xserver, row),
                            wait_until)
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


def test_a_story_its_user_may_not_read_gives_way_to_the_built_in_story(xserver, launch, own_home):
    home, program_dir, user = own_home  # root reads any file: then the saver runs as nobody
    folder = home.parent / "pet"
    shutil.copytree(EXAMPLE, folder)
    (folder / "story.txt").chmod(0)
    write_registry(home, registry_text(speed=-1, story=folder / "story.txt"))
    saver = launch("/s", binary=program_dir / BINARY.name, home_dir=home, user=user)
    xserver.wait_for_window(FORM_CAPTION)
    placed, boxes = shows_title_card(xserver, 0, 0, *xserver.size)
    assert placed, boxes
    assert not shows_ring(xserver)
    line = wait_until(lambda: user_log(home), 5, "the story's line in the log")
    assert line.count("\n") == 1, line
    assert str(folder / "story.txt") in line and "Permission denied" in line, line
    assert saver.alive()


def unreadable(path):
    Image.new("RGB", (400, 300), (40, 50, 210)).save(path)
    path.chmod(0)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def over_300_megapixels(path):
    """A PNG whose header says 20000 x 15001 pixels, followed by its first row only."""
    header = struct.pack(">IIBBBBB", 20000, 15001, 8, 2, 0, 0, 0)  # 8-bit RGB
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
                     + png_chunk(b"IDAT", zlib.compress(bytes(1 + 3 * 20000)))
                     + png_chunk(b"IEND", b""))


# How the photo that cannot be shown is made, and what its line in the log says.
UNSHOWABLE = {
    "unreadable for its permissions": (unreadable, "Permission denied"),
    "over 300 megapixels": (over_300_megapixels, "more than 300 megapixels"),
}


@pytest.mark.parametrize("case", list(UNSHOWABLE))
def test_a_photo_that_cannot_be_shown_is_skipped_at_its_turn_and_the_next_one_shows(
        xserver, launch, own_home, case):
    home, program_dir, user = own_home  # root reads any file: then the saver runs as nobody
    make, reason = UNSHOWABLE[case]
    folder = home.parent / "pet"
    folder.mkdir()
    make(folder / "bad.png")
    good = folder / "good.png"
    Image.new("RGB", (400, 300), RED).save(good)
    # The photo that cannot be shown comes first: the title card is the picture that stays.
    story = folder / "story.txt"
    story.write_text("name: Skips\nportrait: good.png\n[opening]\nTwo photos.\n"
                     "[photo] bad.png\nThe bad one.\nStill the bad one.\n"
                     "[photo] good.png\nThe good one.\n")
    write_registry(home, registry_text(speed=-5, story=story))
    saver = launch("/s", binary=program_dir / BINARY.name, home_dir=home, user=user)
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(lambda: shows_ring(xserver), 10, "the story's title card")

    line = wait_until(lambda: user_log(home), 30, "the skipped photo's line in the log")
    assert line.count("\n") == 1 and "bad.png" in line and reason in line, line
    # The captions go on under the picture that stays.
    Captions(xserver).wait_for_change()
    assert shows_ring(xserver), "the title card stays"
    wait_until(lambda: shows_photo(xserver, good), 30, "the photo after the skipped one")
    assert user_log(home) == line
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
