"""The setup panel: the stored speed shown and chosen, OK, Cancel, the close box, Esc, and the
About box over it."""

import os
import time

import pytest

from support import (ABOUT_CAPTION, BINARY, FORM_CAPTION, Captions, read_registry,
                     registry_text, wait_until, write_registry)

# Where the model puts the panel's controls, in client coordinates.
RADIO_GROUP = (12, 40, 273, 153)
BUTTONS = {"About": (29, 450, 75, 25), "OK": (125, 450, 75, 25), "Cancel": (208, 450, 75, 25)}
ABOUT_OK = (130, 176, 75, 25)
ABOUT_LINK_TOP_LEFT = (6 + 16, 8 + 106)  # Label8 inside Panel1


class SetupPanel:
    def __init__(self, xserver):
        self.xserver = xserver
        self.window = xserver.wait_for_window(FORM_CAPTION)
        geometry = self.window.get_geometry()
        assert (geometry.width, geometry.height) == (297, 491)
        self.x, self.y = xserver.origin(self.window)

    def click(self, rect):
        left, top, width, height = rect
        self.xserver.click(self.x + left + width // 2, self.y + top + height // 2)

    def radio_indicators(self):
        """The ten radio indicators, in item order ("1"-"5" down the left, "6"-"10" down the
        right): (centre, picture) of each; None until they are all on screen."""
        left, top, width, height = RADIO_GROUP
        shot = self.xserver.screenshot(self.x + left, self.y + top, width, height)
        pixels = shot.load()
        background = pixels[width // 2, height - 3]

        def inked(x, y):
            return sum(abs(a - b) for a, b in zip(pixels[x, y], background)) > 60

        found = []
        for column in range(2):
            # A strip left of the item's text, right of the frame's edge.
            x1, x2 = 6 + column * (width // 2), 34 + column * (width // 2)
            rows = [y for y in range(12, height - 2) if any(inked(x, y) for x in range(x1, x2))]
            runs, start = [], None
            for y, next_y in zip(rows, rows[1:] + [None]):
                start = y if start is None else start
                if next_y != y + 1:
                    runs.append((start, y + 1))
                    start = None
            for y1, y2 in sorted(sorted(runs, key=lambda r: r[0] - r[1])[:5]):
                # The indicator is the first run of inked columns; the item's text follows a gap.
                first = next(x for x in range(x1, x2) if any(inked(x, y) for y in range(y1, y2)))
                end = next(x for x in range(first, x2 + 1)
                           if x == x2 or not any(inked(x, y) for y in range(y1, y2)))
                box = (first, y1, end, y2)
                centre = (self.x + left + (box[0] + box[2]) // 2, self.y + top + (y1 + y2) // 2)
                found.append((centre, shot.crop(box)))
        return found if len(found) == 10 else None

    def selected_items(self):
        """Labels of the items whose indicator looks unlike the others'."""
        indicators = self.radio_indicators()
        if not indicators:
            return None
        pictures = [picture.tobytes() for _, picture in indicators]
        usual = max(set(pictures), key=pictures.count)
        return [str(i + 1) for i, p in enumerate(pictures) if p != usual]

    def choose(self, label):
        indicators = wait_until(self.radio_indicators, 5, "the radio items")
        centre, _ = indicators[int(label) - 1]
        self.xserver.click(*centre)
        wait_until(lambda: self.selected_items() == [label], 5, f'"{label}" to be selected')


def stored_speed(home):
    for line in read_registry(home).splitlines():
        if line.startswith('"Speed"='):
            return line.split("=", 1)[1].strip('"')
    return None


def test_nothing_stored_shows_6_and_ok_after_choosing_1_stores_9(xserver, launch, home):
    settings = launch()
    panel = SetupPanel(xserver)
    wait_until(lambda: panel.selected_items() == ["6"], 5, '"6" to be shown selected')
    panel.choose("1")
    panel.click(BUTTONS["OK"])
    assert settings.wait_exit(timeout=5) == 0
    assert stored_speed(home) == "9"

    # The slowest speed: a tick every 3000 ms, as the next full-screen run shows.
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    captions = Captions(xserver)
    wait_until(lambda: captions.extents()["l1"], 8, "the first caption")
    t1 = time.monotonic()
    captions.wait_for_change(timeout=6)
    assert 2.7 < time.monotonic() - t1 < 3.4
    assert saver.alive()


APPLICATION_TITLE = "Tobble Screen Saver"  # the default error report's dialogs carry it


@pytest.mark.parametrize("button, choice", [("Cancel", None), ("OK", "1")])
def test_a_read_only_configuration_shows_the_stored_speed_and_a_failed_save(
        xserver, launch, own_home, button, choice):
    home, program_dir, user = own_home
    write_registry(home, registry_text(speed="2"))
    (home / "config" / "orvane").chmod(0o555)
    settings = launch("/c", binary=program_dir / BINARY.name, home_dir=home, user=user)
    panel = SetupPanel(xserver)
    wait_until(lambda: panel.selected_items() == ["8"], 5, '"8" to be shown selected')
    if choice:
        panel.choose(choice)
    panel.click(BUTTONS[button])
    # Leaving stores the speed, which fails here: the user is told, in a dialog and on
    # standard error, and the stored speed stays.
    dialog = xserver.wait_for_window(APPLICATION_TITLE)
    # The key is there already and needs no writing; the value cannot be written.
    assert "Failed to set data for 'Speed'" in settings.output()
    x, y = xserver.origin(dialog)
    xserver.xdotool("mousemove", x + 10, y + 10)  # the keyboard follows the pointer here
    xserver.xdotool("key", "Return")
    assert settings.wait_exit(timeout=10) == 0
    assert stored_speed(home) == "2"


@pytest.mark.parametrize("how", ["Cancel", "close box", "Esc"])
def test_leaving_without_ok_stores_the_loaded_speed(xserver, launch, home, how):
    # "0x3" reads as 3; the speed is written back as "3" whatever was chosen.
    write_registry(home, registry_text(speed="0x3"))
    settings = launch("/c")
    panel = SetupPanel(xserver)
    wait_until(lambda: panel.selected_items() == ["7"], 5, '"7" to be shown selected')
    panel.choose("1")
    if how == "Cancel":
        panel.click(BUTTONS["Cancel"])
    elif how == "close box":
        xserver.send_close_box(panel.window)
    else:
        xserver.xdotool("key", "Escape")
    assert settings.wait_exit(timeout=5) == 0
    assert stored_speed(home) == "3"


def test_about_opens_closes_and_opens_again_and_its_link_opens_the_address(
        xserver, launch, home, tmp_path):
    # A stand-in for the desktop's opener that notes what it was asked to open.
    opened = tmp_path / "opened.txt"
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    opener = bin_dir / "xdg-open"
    opener.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{opened}"\n')
    opener.chmod(0o755)
    launch("/c", env={"PATH": f"{bin_dir}:{os.environ['PATH']}"})
    panel = SetupPanel(xserver)

    panel.click(BUTTONS["About"])
    about = xserver.wait_for_window(ABOUT_CAPTION)
    ax, ay = xserver.origin(about)
    xserver.click(ax + ABOUT_LINK_TOP_LEFT[0] + 20, ay + ABOUT_LINK_TOP_LEFT[1] + 6)
    wait_until(lambda: opened.exists() and opened.read_text(), 5, "the address to be opened")
    assert opened.read_text().splitlines() == ["https://www.orvane.example/"]
    assert xserver.mapped_window(ABOUT_CAPTION)

    xserver.click(ax + ABOUT_OK[0] + ABOUT_OK[2] // 2, ay + ABOUT_OK[1] + ABOUT_OK[3] // 2)
    xserver.wait_until_gone(ABOUT_CAPTION)
    panel.click(BUTTONS["About"])
    xserver.wait_for_window(ABOUT_CAPTION)
    xserver.xdotool("key", "Return")
    xserver.wait_until_gone(ABOUT_CAPTION)
    assert xserver.mapped_window(FORM_CAPTION)
