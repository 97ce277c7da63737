"""Choosing a story on the setup panel through GTK's file chooser, driven as a user would: a
good story is stored on OK and shown again on the next start, Cancel keeps the earlier choice,
and the bad stories of make pet are refused, their problems shown on the panel."""

import sys
import types

import pytest

from support import FORM_CAPTION, REPO, read_registry, wait_until, write_registry

EXAMPLE = REPO / "content" / "examples" / "biscuit" / "story.txt"
CHOOSER_CAPTION = "Choose your pet's story"
# Where the model puts the panel's story controls, in client coordinates.
CHOOSE = (210, 272, 75, 25)
STORY_FILE = (16, 278, 188, 13)
PROBLEMS = (16, 318, 265, 78)
OK, CANCEL = (125, 450, 75, 25), (208, 450, 75, 25)


def _load(name, path):
    module = types.ModuleType(name)
    module.__file__ = str(path)
    exec(compile(path.read_text(), str(path), "exec"), module.__dict__)
    return module


def _pet_tests():
    """make pet's story helpers and its table of bad stories, which imports the helpers as its
    own conftest."""
    pet = REPO / "tests" / "pet"
    helpers = _load("pet_conftest", pet / "conftest.py")
    ours = sys.modules.get("conftest")
    sys.modules["conftest"] = helpers
    try:
        table = _load("pet_bad_stories", pet / "test_bad_stories.py")
    finally:
        sys.modules["conftest"] = ours
    return helpers, table


PET, BAD = _pet_tests()
# A story the reader refuses, a photo that is not there, and one whose data is cut short: each
# with its line number in make pet's message.
BAD_ROWS = [case for case in BAD.CASES
            if case[0] in ("unknown heading", "missing photo", "damaged JPEG")]


def stored_story(home):
    for line in read_registry(home).splitlines():
        if line.startswith('"Story"='):
            return line.split("=", 1)[1].strip('"').replace("\\\\", "\\")
    return None


class Panel:
    def __init__(self, xserver):
        self.xserver = xserver
        self.window = xserver.wait_for_window(FORM_CAPTION)
        self.x, self.y = xserver.origin(self.window)

    def click(self, rect):
        left, top, width, height = rect
        self.xserver.click(self.x + left + width // 2, self.y + top + height // 2)

    def inked(self, rect):
        """Whether any text is drawn in a part of the panel."""
        left, top, width, height = rect
        shot = self.xserver.screenshot(self.x + left, self.y + top, width, height).convert("L")
        low, high = shot.getextrema()
        return high - low > 80

    def choose(self, path):
        """Opens the file chooser with the panel's button and types the path, as a user would.

        Keys that reach the chooser before it is ready for them can be lost, and a lost "/"
        turns the rest of the path into a search that no later key leaves: a try that does not
        open the file leaves the chooser with Escape and starts again with a new one."""
        def gone(seconds):
            try:
                wait_until(lambda: self.xserver.mapped_window(CHOOSER_CAPTION) is None, seconds,
                           "the chooser to close")
                return True
            except AssertionError:
                return False

        def opened():
            self.click(CHOOSE)
            chooser = self.xserver.wait_for_window(CHOOSER_CAPTION, timeout=20)
            x, y = self.xserver.origin(chooser)
            geometry = chooser.get_geometry()
            # Keys go where the pointer is.
            self.xserver.xdotool("mousemove", x + geometry.width // 2, y + 10)
            self.xserver.xdotool("key", "ctrl+l")
            self.xserver.xdotool("key", "ctrl+a")
            self.xserver.xdotool("type", "--delay", "5", str(path))
            # The first Return may only take the location's completion; the next one opens.
            for _ in range(2):
                self.xserver.xdotool("key", "Return")
                if gone(3):
                    return True
            # One Escape may only end a search or close a completion; the next one cancels.
            for _ in range(5):
                self.xserver.xdotool("key", "Escape")
                if gone(2):
                    return False
            raise AssertionError("the chooser would not close")

        # The sanitizer build opens the chooser and a file several times slower.
        for _ in range(4):
            if opened():
                return
        raise AssertionError(f"the chooser never opened {path}")


def test_a_chosen_story_is_stored_on_ok_and_shown_on_the_next_start(xserver, launch, home):
    settings = launch("/c")
    panel = Panel(xserver)
    assert not panel.inked(STORY_FILE)
    panel.choose(EXAMPLE)
    wait_until(lambda: panel.inked(STORY_FILE), 5, "the chosen story's path")
    assert not panel.inked(PROBLEMS)
    panel.click(OK)
    assert settings.wait_exit(timeout=10) == 0
    assert stored_story(home) == str(EXAMPLE)

    # The next start shows it; leaving with Cancel stores nothing.
    settings = launch("/c")
    panel = Panel(xserver)
    wait_until(lambda: panel.inked(STORY_FILE), 5, "the stored story's path")
    assert not panel.inked(PROBLEMS)
    panel.click(CANCEL)
    assert settings.wait_exit(timeout=10) == 0
    assert stored_story(home) == str(EXAMPLE)


def test_choosing_then_cancel_keeps_the_earlier_choice(xserver, launch, home, pet_dir):
    write_registry(home, "Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]\r\n"
                         f"\"Story\"=\"{EXAMPLE}\"\r\n")
    other = PET.write_story(pet_dir, BAD.GOOD)
    settings = launch("/c")
    panel = Panel(xserver)
    before = xserver.screenshot(panel.x + STORY_FILE[0], panel.y + STORY_FILE[1],
                                *STORY_FILE[2:])
    panel.choose(other)
    # The chosen path replaces the stored one on the panel, but Cancel keeps what was stored.
    wait_until(lambda: xserver.screenshot(panel.x + STORY_FILE[0], panel.y + STORY_FILE[1],
                                          *STORY_FILE[2:]).tobytes() != before.tobytes(),
               5, "the new path to be shown")
    panel.click(CANCEL)
    assert settings.wait_exit(timeout=10) == 0
    assert stored_story(home) == str(EXAMPLE)


@pytest.fixture
def pet_dir(tmp_path):
    return PET.make_pet_dir(tmp_path / "pet")


@pytest.mark.parametrize("what, story, message", BAD_ROWS, ids=[c[0] for c in BAD_ROWS])
def test_a_bad_story_is_shown_with_its_problem_and_not_taken(xserver, launch, home, pet_dir,
                                                             what, story, message):
    good = PET.write_story(pet_dir, BAD.GOOD, name="good.txt")
    text = story(pet_dir) if callable(story) else story
    path = pet_dir / "story.txt"
    (path.write_bytes if isinstance(text, bytes) else path.write_text)(text)

    settings = launch("/c")
    panel = Panel(xserver)
    panel.choose(good)
    wait_until(lambda: panel.inked(STORY_FILE), 5, "the good story's path")
    assert not panel.inked(PROBLEMS)
    panel.choose(path)
    # The panel draws its own text: what it says is checked by the unit tests, and here that
    # something is said where the problems go.
    wait_until(lambda: panel.inked(PROBLEMS), 5, "the story's problems")
    panel.click(OK)
    assert settings.wait_exit(timeout=10) == 0
    assert stored_story(home) == str(good)
