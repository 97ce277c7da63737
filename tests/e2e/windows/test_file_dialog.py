"""The file dialog the setup dialog chooses a story with: the system's common dialog, modal over
its owner, offering story files first, opening where the earlier choice was, refusing a file
that is not there, and answering with the chosen path in UTF-8 (a folder in any language) or
with nothing when cancelled. The probe opens it through the saver's own file-dialog service; the
keys are a user's."""

import re
from subprocess import PIPE

import pytest

from conftest import Lines, wait_for

TITLE = "Choose a story"
OWNER = "Probe owner"
FOLDER = "Истории 故事 Ιστορίες \U0001F415"


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


@pytest.fixture
def stories(tmp_path):
    folder = tmp_path / FOLDER
    folder.mkdir()
    for name in ("biscuit.txt", "other.txt", "photo.jpg"):
        (folder / name).write_text("x\n")
    return folder


def open_dialog(saver, start):
    process = saver.wine.start(saver.wine.settings.win_probe, "choose-file", start, stdout=PIPE)
    saver.started.append(process)
    dialog = saver.wait_window(TITLE)
    # Keys go to the window under the pointer on this X server.
    saver.screen.move_pointer(*dialog.centre(dialog.fields))
    return process, dialog


@pytest.mark.parametrize("start, typed, keys, chosen", [
    # Typed into the file-name box, where the focus starts.
    ("folder", "biscuit.txt", ["Return"], "biscuit.txt"),
    # A start that is a file opens its folder with its name ready in the box.
    ("other.txt", None, ["Return"], "other.txt"),
    ("other.txt", None, ["Escape"], None),
])
def test_the_dialog_answers_with_the_chosen_path_or_nothing(
        saver, stories, start, typed, keys, chosen):
    start_path = stories if start == "folder" else stories / start
    process, dialog = open_dialog(saver, windows_path(start_path))
    owner = saver.window(OWNER)
    assert owner is not None and not owner.enabled  # modal over its owner
    # Story files first and chosen, then all files.
    report = saver.wine.probe("window", TITLE)
    assert " selected=0 items=Story files (*.txt)|All files (*.*)\n" in report, report
    if typed:
        saver.screen.xdotool("type", "--delay", "50", typed)
    saver.screen.keys(*keys)
    answer = Lines(process).expect(lambda line: "=" in line, 60, "the dialog's answer")
    expected = f"chosen={windows_path(stories / chosen)}" if chosen else "cancelled=1"
    assert answer == expected
    assert process.wait(timeout=60) == 0


def message_box(saver):
    """The place of a message box over the dialog (a dialog of the system's without a caption),
    or None while there is none."""
    for line in saver.wine.probe("windows", "#32770").splitlines():
        if f"text={TITLE} " not in line:
            rect = re.search(r" rect=(-?\d+) (-?\d+) (\d+) (\d+)", line).groups()
            return [int(v) for v in rect]
    return None


def test_a_name_that_is_not_there_is_refused_and_the_dialog_stays(saver, stories):
    process, dialog = open_dialog(saver, windows_path(stories))
    saver.screen.xdotool("type", "--delay", "50", "missing.txt")
    saver.screen.keys("Return")
    # The system says so in a box of its own, and the dialog waits for it.
    left, top, width, height = wait_for(lambda: message_box(saver), 30,
                                        "the message about the missing file")
    saver.screen.move_pointer(left + width // 2, top + height // 2)
    saver.screen.keys("Return")
    wait_for(lambda: saver.window(TITLE).enabled, 30, "the dialog to take keys again")
    saver.screen.move_pointer(*dialog.centre(dialog.fields))
    saver.screen.keys(*["BackSpace"] * len("missing.txt"))
    saver.screen.xdotool("type", "--delay", "50", "biscuit.txt")
    saver.screen.keys("Return")
    answer = Lines(process).expect(lambda line: "=" in line, 60, "the dialog's answer")
    assert answer == f"chosen={windows_path(stories / 'biscuit.txt')}"
    assert process.wait(timeout=60) == 0
