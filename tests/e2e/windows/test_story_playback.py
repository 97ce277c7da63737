"""A story of the user's own under Wine: the shipped example chosen on the setup panel through
the common file dialog as a user would, kept across a restart and by Cancel, then played by /s
(its title card with the first opening caption, then its first photo with its first caption);
and photos of every turn of the EXIF orientation shown upright by the running saver, each
decoded ahead of its marker by what its timing report (TOBBLE_TIMINGS=1) says."""

import shutil
import subprocess

from story_screen import (EXAMPLE, ORIENTED, band_rows, expected_picture_rect,
                          plays_the_example_start, row_lit, shows_upright, write_oriented_story)

from conftest import SCREEN, SPEED_KEY, Lines, wait_for
from test_file_dialog import windows_path

CHOOSER = "Choose your pet's story"
OWN_STORY = "My own story:"


def picture(saver):
    return saver.screen.grab(*expected_picture_rect(*SCREEN))


def lit(saver, name):
    top, bottom = band_rows(SCREEN[1])[name]
    return row_lit(saver.screen.grab(0, top, SCREEN[0], bottom - top))


def own_story_checked(saver):
    return saver.window().child(OWN_STORY)["checked"] == "1"


def open_panel(saver):
    process = saver.start("/c")
    panel = saver.wait_window(ready=lambda w: w.fields["visible"] == "1" and any(
        c["text"] == OWN_STORY for c in w.children))
    return process, panel


def choose(saver, panel, story):
    """Opens the file dialog with the panel's button and types the story's path into it."""
    saver.screen.click(*panel.centre(panel.child("Choose...")))
    dialog = saver.wait_window(CHOOSER)
    # Keys go to the window under the pointer on this X server.
    saver.screen.move_pointer(*dialog.centre(dialog.fields))
    saver.screen.xdotool("type", "--delay", "30", windows_path(story))
    saver.screen.keys("Return")

    def closed():
        window = saver.window(CHOOSER)
        return window is None or window.fields["visible"] == "0"
    wait_for(closed, 30, "the file dialog to close")


def stored(saver):
    found = saver.wine.reg_query(SPEED_KEY, "Story")
    return found and found[1]


def test_the_example_chosen_on_the_panel_is_kept_and_played(saver, tmp_path):
    example = EXAMPLE / "story.txt"
    process, panel = open_panel(saver)
    assert not own_story_checked(saver)
    choose(saver, panel, example)
    wait_for(lambda: own_story_checked(saver), 30, "the own story chosen")
    saver.screen.click(*panel.centre(panel.child("OK")))
    assert process.wait(timeout=60) == 0
    assert stored(saver) == windows_path(example)

    # A restart shows it chosen; another one chosen and then cancelled leaves it stored.
    other = tmp_path / "other"
    shutil.copytree(EXAMPLE, other)
    process, panel = open_panel(saver)
    assert own_story_checked(saver)
    choose(saver, panel, other / "story.txt")
    saver.screen.click(*panel.centre(panel.child("Cancel")))
    assert process.wait(timeout=60) == 0
    assert stored(saver) == windows_path(example)

    saver.wine.reg_add(SPEED_KEY, "Speed", "-1")
    saver.start("/s")
    plays_the_example_start(lambda: picture(saver), lambda row: lit(saver, row), wait_for,
                            timeouts=(60, 30, 90))
    saver.screen.save(saver.screen.grab(), "story-first-photo.png")


def test_photos_of_each_orientation_are_shown_upright_and_ready_ahead(saver, tmp_path):
    story = write_oriented_story(tmp_path / "turned")
    saver.wine.reg_add(SPEED_KEY, "Story", windows_path(story))
    saver.wine.reg_add(SPEED_KEY, "Speed", "-5")
    process = saver.start("/s", env={"TOBBLE_TIMINGS": "1"}, stderr=subprocess.PIPE)
    report = Lines(process, process.stderr)
    for orientation in ORIENTED:
        wait_for(lambda: shows_upright(picture(saver), orientation), 60,
                 f"the photo of orientation {orientation}, upright")
    # The timing report on standard error: each photo was decoded before its marker came.
    for orientation in ORIENTED:
        line = report.expect(lambda line: line.startswith("tobble-timing picture-change "), 10,
                             f"the picture change to orientation {orientation}")
        fields = dict(item.split("=", 1) for item in line.split()[2:])
        assert fields["ready"] == "1" and float(fields["margin-ms"]) > 0, line
