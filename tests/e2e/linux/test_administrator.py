"""An administrator's values in the system's configuration trees ($XDG_CONFIG_DIRS): the defaults
file under the user's own settings, the mandatory file over them. The setup panel shows a
mandatory speed greyed with a note and never stores it, the saver plays at it, and a mandatory
password (or a mandatory file nobody can read) locks the screen whatever the user's own setting."""

import getpass
import time

import pytest

from support import (ABOUT_CAPTION, BINARY, FORM_CAPTION, PAM_AVAILABLE, Captions, pam_config,
                     registry_text, wait_until, wrong_then_right_password, write_registry)
from test_settings import BUTTONS, RADIO_GROUP, SetupPanel, stored_speed

NOTE = (16, 194, 281, 14)  # where the administrator's note goes, between the group and the buttons
needs_pam = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")


@pytest.fixture
def trees(tmp_path):
    """Two system configuration trees, the first the one that counts most."""
    found = [tmp_path / "xdg-first", tmp_path / "xdg-second"]
    for tree in found:
        (tree / "orvane").mkdir(parents=True)
    return found


def in_trees(*trees):
    return {"XDG_CONFIG_DIRS": ":".join(map(str, trees))}


def system_file(tree, name, text):
    path = tree / "orvane" / name
    path.write_text(text, newline="")
    return path


def note_inked(xserver, panel):
    """Whether anything is drawn where the administrator's note goes."""
    left, top, width, height = NOTE
    shot = xserver.screenshot(panel.x + left, panel.y + top, width, height)
    background = shot.getpixel((width - 1, 0))
    return any(sum(abs(a - b) for a, b in zip(pixel, background)) > 120 for pixel in shot.getdata())


def group_greyed(xserver, panel):
    """Whether the radio group is drawn greyed: its darkest ink (the texts) is no darker than
    mid grey."""
    left, top, width, height = RADIO_GROUP
    shot = xserver.screenshot(panel.x + left, panel.y + top, width, height).convert("L")
    return min(shot.getdata()) > 90


@pytest.mark.parametrize("first, second, own, shown", [
    # A tree further down the search path serves when the first has no file.
    (None, "2", None, "8"),
    # The first tree that has the file wins.
    ("7", "2", None, "3"),
    # The user's own value is over any default.
    ("7", "2", "5", "5"),
])
def test_the_system_default_is_offered_and_the_users_own_value_overrides_it(
        xserver, launch, home, trees, first, second, own, shown):
    for tree, speed in zip(trees, (first, second)):
        if speed is not None:
            system_file(tree, "defaults.reg", registry_text(speed=speed))
    if own is not None:
        write_registry(home, registry_text(speed=own))
    settings = launch("/c", env=in_trees(*trees))
    panel = SetupPanel(xserver)
    wait_until(lambda: panel.selected_items() == [shown], 5, f'"{shown}" to be shown selected')
    assert not note_inked(xserver, panel)
    assert not group_greyed(xserver, panel)
    # Offered as ever: another item can be chosen. Cancel leaves a default the system's.
    panel.choose("1")
    panel.click(BUTTONS["Cancel"])
    assert settings.wait_exit(timeout=5) == 0
    assert stored_speed(home) == own


def test_the_mandatory_speed_is_shown_greyed_with_the_note_is_not_stored_and_is_played(
        xserver, launch, home, trees):
    system_file(trees[1], "mandatory.reg", registry_text(speed="0"))  # "10": 1200 ms a tick
    system_file(trees[1], "defaults.reg", registry_text(speed="8"))
    write_registry(home, registry_text(speed="9"))  # the user's own "1": 3000 ms a tick
    env = in_trees(*trees)

    settings = launch("/c", env=env)
    panel = SetupPanel(xserver)
    wait_until(lambda: panel.selected_items() == ["10"], 5, '"10" to be shown selected')
    wait_until(lambda: note_inked(xserver, panel), 5, "the administrator's note")
    assert group_greyed(xserver, panel)
    # Neither the mouse nor the keyboard reaches the items: Tab skips the group, the arrows
    # move nothing.
    centre, _ = panel.radio_indicators()[0]
    xserver.click(*centre)
    xserver.xdotool("key", "Tab", "Down", "Tab", "Down", "Right")
    # The About box comes once everything before it has been handled; the panel is drawn anew
    # when it goes.
    panel.click(BUTTONS["About"])
    xserver.wait_for_window(ABOUT_CAPTION)
    xserver.xdotool("key", "Return")
    xserver.wait_until_gone(ABOUT_CAPTION)
    # Nothing can bring the selection back to "10" once a key or click had moved it; while the
    # panel is drawn anew after the About box, the items may look unsettled for a moment.
    wait_until(lambda: panel.selected_items() == ["10"], 5, '"10" to stay selected')
    panel.click(BUTTONS["OK"])
    assert settings.wait_exit(timeout=5) == 0
    assert stored_speed(home) == "9"

    saver = launch("/s", env=env)
    xserver.wait_for_window(FORM_CAPTION)
    captions = Captions(xserver)
    wait_until(lambda: captions.extents()["l1"], 8, "the first caption")
    captions.wait_for_change(timeout=6)
    t1 = time.monotonic()
    captions.wait_for_change(timeout=6)
    # The user's own speed and the default would both take more than 2.5 s.
    tick = time.monotonic() - t1
    assert 0.9 < tick < 1.9, tick
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0
    assert stored_speed(home) == "9"


@needs_pam
def test_a_mandatory_password_locks_over_the_users_own_off(
        xserver, launch, home, trees, pam, sentinel):
    system_file(trees[0], "mandatory.reg", registry_text(use_password=1))
    write_registry(home, registry_text(speed=-1, use_password=0))
    saver = launch("/s", env={**pam[0], **in_trees(*trees)})
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    sentinel.arm()
    wrong_then_right_password(xserver, sentinel, saver)


@needs_pam
def test_a_mandatory_file_nobody_can_read_locks_and_is_reported_once(
        xserver, launch, own_home, sentinel):
    # Root reads any file: the program runs as a user the file's mode keeps out.
    home, program_dir, user = own_home
    env, _ = pam_config(home, user or getpass.getuser())
    tree = home.parent / "xdg"
    (tree / "orvane").mkdir(parents=True)
    system_file(tree, "mandatory.reg", registry_text(use_password=1)).chmod(0)
    write_registry(home, registry_text(speed=-1, use_password=0))
    saver = launch("/s", binary=program_dir / BINARY.name, home_dir=home, user=user,
                   env={**env, **in_trees(tree)})
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    sentinel.arm()
    wrong_then_right_password(xserver, sentinel, saver)
    assert saver.output().count("mandatory.reg cannot be read") == 1, saver.output()
