"""The shipped example story, built into a Linux saver by make-pet: with no story chosen, full
screen it shows the example's title card (made at run time) with the first opening caption, and
after the first picture change the story's first photo with that photo's first caption in the
bottom caption row, all from the program's own data. A chosen story that cannot be read gives
way to it, and its About box shows the story's portrait where the program's picture would be.

TOBBLE_SCREENSAVER names that saver, <out>/linux/tobble-screensaver; the story's folder it was
built with is <out>/story."""

import os

import pytest
from PIL import Image, ImageChops, ImageOps, ImageStat

from support import (ABOUT_CAPTION, BINARY, FORM_CAPTION, REPO, XServer, registry_text,
                     user_log, wait_until, write_registry)
from story_screen import (EXAMPLE, band_rows, expected_picture_rect,  # noqa: I100
                          plays_the_example_start, row_lit as band_lit)

STORY_DIR = BINARY.parent.parent / "story"
ABOUT = (29, 450, 75, 25)  # the setup panel's About button
PROGRAM_PICTURE = (22, 16, 81, 70)  # where the About box shows the program's picture


@pytest.fixture(scope="module")
def xserver():
    server = XServer(1280, 1024)  # the picture at its own size, 640 x 480
    yield server
    server.stop()


@pytest.fixture
def story_dir_away():
    """The folder the saver was built from, out of reach while the test runs: the saver must
    need none of its files."""
    away = STORY_DIR.with_name(STORY_DIR.name + "-away")
    os.rename(STORY_DIR, away)
    yield
    os.rename(away, STORY_DIR)


def picture(xserver):
    left, top, width, height = expected_picture_rect(*xserver.size)
    return xserver.screenshot(left, top, width, height)


def row_lit(xserver, name):
    top, bottom = band_rows(xserver.size[1])[name]
    return band_lit(xserver.screenshot(0, top, xserver.size[0], bottom - top))


@pytest.mark.parametrize("chosen", [None, "a story that is gone"])
def test_title_card_then_the_first_photo_with_its_first_caption(xserver, launch, home, tmp_path,
                                                                 story_dir_away, chosen):
    gone = tmp_path / "gone" / "story.txt"
    # A caption row every second.
    write_registry(home, registry_text(speed=-1, story=gone if chosen else None))
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    plays_the_example_start(lambda: picture(xserver), lambda row: row_lit(xserver, row),
                            wait_until)
    assert saver.alive()
    if chosen:
        # One line, after the time and the process.
        [line] = user_log(home).splitlines()
        assert line.endswith(f"] {gone}: there is no story file here; the built-in story plays "
                             "instead"), line
    else:
        assert user_log(home) == ""


def difference(a, b):
    """Mean difference of two pictures of one size, 0 (same) to 255."""
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def test_the_about_box_shows_the_portrait(xserver, launch, home, story_dir_away):
    launch("/c")
    panel = xserver.wait_for_window(FORM_CAPTION)
    px, py = xserver.origin(panel)
    xserver.click(px + ABOUT[0] + ABOUT[2] // 2, py + ABOUT[1] + ABOUT[3] // 2)
    about = xserver.wait_for_window(ABOUT_CAPTION)
    ax, ay = xserver.origin(about)
    left, top, width, height = PROGRAM_PICTURE

    with Image.open(EXAMPLE / "photos" / "sofa.jpg") as sofa:  # the story's portrait
        portrait = ImageOps.fit(ImageOps.exif_transpose(sofa).convert("RGB"), (width, height),
                                Image.LANCZOS)
    with Image.open(REPO / "content" / "program.bmp") as own:
        program = own.convert("RGB")
    assert difference(portrait, program) > 30  # the two are told apart

    def shown():
        return xserver.screenshot(ax + left, ay + top, width, height)
    wait_until(lambda: difference(shown(), portrait) < 12, 10, "the portrait in the About box")
