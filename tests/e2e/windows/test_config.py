"""The setup panel (/c): the stored speed shown, chosen with the mouse or the keyboard, stored by
OK and kept by Cancel; the About box over it; the display settings disabled while it runs."""

from subprocess import PIPE

import pytest

from conftest import SPEED_KEY, Lines, wait_for

ITEMS = [str(n) for n in range(1, 11)]


def open_dialog(saver, stored=None):
    if stored is not None:
        saver.wine.reg_add(SPEED_KEY, "Speed", stored)
    process = saver.start("/c")
    dialog = saver.wait_window(
        ready=lambda w: w.fields["visible"] == "1" and len(w.speed_radios) == 10)
    # Keys go to the window under the pointer on this X server.
    saver.screen.move_pointer(*dialog.centre(dialog.fields))
    return process, dialog


def checked(dialog):
    return [r["text"] for r in dialog.speed_radios if r["checked"] == "1"]


def test_dialog_shows_the_panel_with_the_default_speed(saver):
    process, dialog = open_dialog(saver)
    assert dialog.client == (297, 491)
    assert [r["text"] for r in dialog.speed_radios] == ITEMS
    assert checked(dialog) == ["6"]
    # Tab order: OK, the speed group, Cancel, About, then the story's button; the focus starts
    # on OK.
    assert [b["text"] for b in dialog.buttons] == ["OK", "Cancel", "About", "Choose..."]
    assert dialog.fields["focus"] == dialog.child("OK")["hwnd"]
    # Two columns: "1"-"5" down the left, "6"-"10" down the right.
    lefts = {r["text"]: dialog.rect(r)[0] for r in dialog.speed_radios}
    tops = {r["text"]: dialog.rect(r)[1] for r in dialog.speed_radios}
    assert len({lefts[i] for i in ITEMS[:5]}) == 1 and len({lefts[i] for i in ITEMS[5:]}) == 1
    assert lefts["1"] < lefts["6"] and tops["1"] == tops["6"] and tops["1"] < tops["2"]
    saver.screen.save(saver.screen.grab(), "config-dialog.png")
    saver.screen.keys("Escape")
    assert process.wait(timeout=60) == 0


def test_choosing_1_and_ok_stores_9(saver):
    process, dialog = open_dialog(saver)
    saver.screen.click(*dialog.centre(dialog.child("1")))
    wait_for(lambda: checked(saver.window()) == ["1"], 30, 'the item "1" checked')
    saver.screen.click(*dialog.centre(dialog.child("OK")))
    assert process.wait(timeout=60) == 0
    assert saver.wine.reg_query(SPEED_KEY, "Speed") == ("REG_SZ", "9")


@pytest.mark.parametrize("stored, keys, shown, kept", [
    # Esc is Cancel: the loaded value is stored again, the default when there was none.
    (None, ["Escape"], "6", "4"),
    # A choice made and then cancelled is dropped.
    ("2", ["Tab", "Up", "Escape"], "8", "2"),
    # Tab enters the group at its checked item, Up moves to "7", Enter is OK.
    ("2", ["Tab", "Up", "Return"], "8", "3"),
])
def test_keyboard(saver, stored, keys, shown, kept):
    process, dialog = open_dialog(saver, stored)
    assert checked(dialog) == [shown]
    saver.screen.keys(*keys)
    assert process.wait(timeout=60) == 0
    assert saver.wine.reg_query(SPEED_KEY, "Speed") == ("REG_SZ", kept)


def test_about_box_is_modal_and_closes_with_enter(saver):
    process, dialog = open_dialog(saver)
    saver.screen.click(*dialog.centre(dialog.child("About")))
    about = saver.wait_window("About Tobble screen saver")
    assert about.client == (336, 209)
    assert [b["text"] for b in about.buttons] == ["OK"]
    assert not saver.window().enabled
    saver.screen.save(saver.screen.grab(), "about-box.png")
    saver.screen.move_pointer(*about.centre(about.fields))
    saver.screen.keys("Return")
    wait_for(lambda: saver.window().enabled, 30, "the setup panel enabled again")
    assert saver.window("About Tobble screen saver").fields["visible"] == "0"
    assert process.poll() is None
    saver.screen.move_pointer(*dialog.centre(dialog.fields))
    saver.screen.keys("Escape")
    assert process.wait(timeout=60) == 0


def test_display_settings_are_disabled_while_configuring(saver, wine, settings):
    host = wine.start(settings.preview_host, "Display Properties", 300000, stdin=PIPE,
                      stdout=PIPE)
    lines = Lines(host)
    try:
        lines.expect(lambda line: line.startswith("enabled=1"), 60, "the host window enabled")
        process, dialog = open_dialog(saver)
        lines.expect(lambda line: line.startswith("enabled=0"), 60, "the host window disabled")
        saver.screen.keys("Escape")
        assert process.wait(timeout=60) == 0
        lines.expect(lambda line: line.startswith("enabled=1"), 60, "the host window enabled again")
    finally:
        host.stdin.close()
        host.wait(timeout=60)


def test_dialog_scales_once_with_the_screen_resolution(saver, wine):
    # 120 pixels per inch: the form font is 16 pixels high instead of 13, and so is every size.
    wine.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", "120", kind="REG_DWORD")
    try:
        process, dialog = open_dialog(saver)
        assert dialog.client == (366, 604)
        assert dialog.rect(dialog.child("OK"))[2:] == (92, 31)
        saver.screen.keys("Escape")
        assert process.wait(timeout=60) == 0
    finally:
        wine.run("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f")
