"""An administrator's speed in the policy key (for the machine or for the user): the setup panel
shows it with the radio group disabled and a note, neither OK nor Cancel stores it, and the saver
plays at it; the user's own value stays as it was."""

import time

import pytest

from conftest import SCREEN, SPEED_KEY, wait_for
from test_config import checked, open_dialog

POLICY_KEY = r"Software\Policies\Orvane\Tobble screen saver"
HIVES = {"machine": "HKLM", "user": "HKCU"}
NOTE = (16, 194, 281, 14)  # the note's place in the panel, between the group and the buttons
GROUP_CAPTION = (20, 40, 90, 14)  # "Message speed" on the group's frame
CAPTION_STACK = (0, SCREEN[1] - 202, SCREEN[0], 202)


@pytest.fixture
def policy(saver):
    """Sets the administrator's speed in a hive; no policy is left behind."""
    def clear():
        for hive in HIVES.values():
            saver.wine.reg_delete_tree(fr"{hive}\{POLICY_KEY}")

    def set_speed(hive, speed):
        saver.wine.reg_add(fr"{HIVES[hive]}\{POLICY_KEY}", "Speed", speed)

    clear()
    yield set_speed
    clear()


def panel_area(saver, dialog, area):
    """A screenshot of a part of the panel (client coordinates), placed by the OK button, which
    the panel keeps at 125, 450."""
    ok_left, ok_top = dialog.rect(dialog.child("OK"))[:2]
    left, top, width, height = area
    return saver.screen.grab(ok_left - 125 + left, ok_top - 450 + top, width, height).convert("L")


def darkest(saver, dialog, area):
    return min(panel_area(saver, dialog, area).getdata())


@pytest.mark.parametrize("hive", [None, "machine", "user"])
def test_the_administrators_speed_is_shown_disabled_with_the_note_and_never_stored(
        saver, policy, hive):
    if hive:
        policy(hive, "1")  # the item "9"
    process, dialog = open_dialog(saver, stored="6")  # the user's own: the item "4"
    administered = hive is not None
    assert checked(dialog) == (["9"] if administered else ["4"])
    assert all(r["enabled"] == ("0" if administered else "1") for r in dialog.speed_radios)
    # The note is written where it goes only under a policy; the group's caption is greyed.
    wait_for(lambda: (darkest(saver, dialog, NOTE) < 100) == administered, 30, "the note")
    assert (darkest(saver, dialog, GROUP_CAPTION) > 100) == administered
    saver.screen.save(saver.screen.grab(), f"policy-dialog-{hive}.png")
    if administered:
        # Neither a click nor the keyboard reaches the items: Tab goes from OK to Cancel.
        saver.screen.click(*dialog.centre(dialog.child("1")))
        saver.screen.move_pointer(*dialog.centre(dialog.fields))
        saver.screen.keys("Tab")
        focused = wait_for(lambda: saver.window().fields["focus"] != dialog.child("OK")["hwnd"],
                           30, "the focus to move")
        assert saver.window().fields["focus"] == dialog.child("Cancel")["hwnd"], focused
        saver.screen.keys("Down", "Up")
        assert checked(saver.window()) == ["9"]
    saver.screen.click(*dialog.centre(dialog.child("OK")))
    assert process.wait(timeout=60) == 0
    assert saver.wine.reg_query(SPEED_KEY, "Speed") == ("REG_SZ", "6")


def caption_tick_seconds(saver):
    """The time between two ticks of the caption crawl on the full-screen saver."""
    def stack():
        return saver.screen.grab(*CAPTION_STACK).tobytes()

    def next_tick(before):
        wait_for(lambda: stack() != before, 30, "a caption tick", interval=0.02)
        # Every row of the tick has come once two looks agree.
        shown = stack()
        while (again := stack()) != shown:
            shown = again
        return time.monotonic(), shown

    _, shown = next_tick(stack())
    start, shown = next_tick(shown)
    end, _ = next_tick(shown)
    return end - start


@pytest.mark.parametrize("hive", ["machine", "user"])
def test_the_saver_plays_at_the_administrators_speed_and_keeps_the_users_own(
        saver, policy, hive):
    policy(hive, "0")  # a tick every 1200 ms
    saver.wine.reg_add(SPEED_KEY, "Speed", "9")  # the user's own: every 3000 ms
    process = saver.start("/s")
    tick = caption_tick_seconds(saver)
    assert 0.9 < tick < 1.9, tick
    saver.screen.keys("x")
    assert process.wait(timeout=60) == 0
    assert saver.wine.reg_query(SPEED_KEY, "Speed") == ("REG_SZ", "9")
