"""Stories make-pet refuses: each run fails with a message that names the story line or the file
and says what to do, and leaves the story folder of the previous good run as it was."""

import shutil

import pytest

from conftest import folder_state, make_pet_dir, run_make_pet, write_story

GOOD = """name: Pip
tagline: A good dog
[opening]
Hello Pip.
[photo] photos/p1.jpg
At home.
"""


def _fifteen_photos(pet):
    return "name: Pip\n" + "".join(f"[photo] photos/p{1 + i % 3}.jpg\n" for i in range(15))


def _damaged_jpeg(pet):
    data = (pet / "photos" / "p2.jpg").read_bytes()
    (pet / "photos" / "cut.jpg").write_bytes(data[:len(data) // 2])
    return "name: Pip\n[photo] photos/cut.jpg\n"


def _text_named_jpeg(pet):
    (pet / "photos" / "notes.jpg").write_text("not a picture")
    return "name: Pip\n[photo] photos/notes.jpg\n"


# (what, story text or a function making it, the message make-pet must print). "{story}" is
# the story's path as given on the command line.
CASES = [
    ("empty file", "", "{story}: the story is empty"),
    ("comments only", "# nothing yet\n\n", "{story}: the story is empty"),
    ("no name", "[photo] photos/p1.jpg\n", "{story}: the story has no \"name:\" line"),
    ("no photo", "name: Pip\n[opening]\nHello.\n", "{story}: the story has no [photo]"),
    ("missing photo", "name: Pip\n\n[photo] photos/nowhere.jpg\n",
     "{story}:3: the photo \"photos/nowhere.jpg\" was not found"),
    ("a folder for a photo", "name: Pip\n[photo] photos\n",
     "{story}:2: the photo \"photos\" is a folder"),
    ("not a picture", _text_named_jpeg,
     "{story}:2: the photo \"photos/notes.jpg\" is not in a format the imaging library reads"),
    ("damaged JPEG", _damaged_jpeg,
     "{story}:2: the photo \"photos/cut.jpg\" is damaged or cut short"),
    ("photo in a home folder not known here", "name: Pip\n[photo] ~nobody-here/p1.jpg\n",
     "{story}:2: the photo \"~nobody-here/p1.jpg\" starts with a home folder (~) that is not "
     "known here"),
    ("missing portrait", "name: Pip\nportrait: face.png\n[photo] photos/p1.jpg\n",
     "{story}:2: the photo \"face.png\" was not found"),
    ("fifteen photos", _fifteen_photos,
     "{story}:16: this is photo 15; the saver shows at most 14 photos"),
    ("caption before a heading", "name: Pip\nHello Pip.\n[photo] photos/p1.jpg\n",
     "{story}:2: before the first heading only the lines"),
    ("unknown heading", "name: Pip\n[foto] photos/p1.jpg\n",
     "{story}:2: the heading [foto] photos/p1.jpg is not understood"),
    ("unknown photo option", "name: Pip\n[photo stretch] photos/p1.jpg\n",
     "{story}:2: [photo stretch] is not known"),
    ("photo after the note", "name: Pip\n[photo] photos/p1.jpg\n[note]\nBye.\n"
     "[photo] photos/p2.jpg\n", "{story}:5: [note] closes the story"),
    ("opening after a photo", "name: Pip\n[photo] photos/p1.jpg\n[opening]\n",
     "{story}:3: [opening] comes once, before the first [photo]"),
    ("not UTF-8", "name: Pip\n[photo] photos/p1.jpg\nNa\xefve\n".encode("latin-1"),
     "{story}:3: this is not UTF-8 text"),
    ("control character", "name: Pip\n[photo] photos/p1.jpg\nGood\x1bdog\n",
     "{story}:3: the line holds the control character U+001B"),
    ("line too long", "name: Pip\n[photo] photos/p1.jpg\n" + "Woof! " * 700 + "\n",
     "{story}:3: the line is 4199 characters long; a line holds at most 4000"),
]


@pytest.fixture(scope="module")
def earlier_out(tmp_path_factory):
    """The output folder of a run that worked."""
    folder = tmp_path_factory.mktemp("earlier")
    good = run_make_pet(write_story(make_pet_dir(folder / "pet"), GOOD), folder / "out")
    assert good.returncode == 0, good.stderr
    return folder / "out"


@pytest.mark.parametrize("what, story, message", CASES, ids=[c[0] for c in CASES])
def test_a_bad_story_fails_with_its_message_and_keeps_the_earlier_folder(
        earlier_out, pet_dir, tmp_path, what, story, message):
    out = tmp_path / "out"
    shutil.copytree(earlier_out, out)
    before = folder_state(out)
    assert "story/story.txt" in before

    text = story(pet_dir) if callable(story) else story
    path = pet_dir / "story.txt"
    (path.write_bytes if isinstance(text, bytes) else path.write_text)(text)
    run = run_make_pet(path, out)

    assert run.returncode == 1
    assert run.stdout == ""
    assert message.format(story=path) in run.stderr
    assert folder_state(out) == before  # nothing added, removed or changed, no scratch folder


def test_a_first_run_that_fails_leaves_no_story_folder(pet_dir, tmp_path):
    out = tmp_path / "out"
    run = run_make_pet(write_story(pet_dir, "name: Pip\n[photo] photos/gone.jpg\n"), out)
    assert run.returncode == 1
    assert not out.exists() or list(out.iterdir()) == []


def test_a_missing_story_file_is_named(tmp_path):
    run = run_make_pet(tmp_path / "nothing.txt", tmp_path / "out")
    assert run.returncode == 1
    assert f"{tmp_path / 'nothing.txt'}: there is no story file here" in run.stderr
