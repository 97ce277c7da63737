"""The content folder is replaced whole or not at all; the README shows the example story."""

import errno

import pytest

from conftest import REPO, folder_state, run_make_pet, write_story
from pet import pictures
from pet.content import write_content
from pet.errors import PetError
from pet.story import read_story


def test_a_run_that_fails_while_writing_keeps_the_earlier_folder(pet_dir, tmp_path, monkeypatch):
    out = tmp_path / "out"
    first = write_story(pet_dir, "name: Pip\n[photo] photos/p1.jpg\n[photo] photos/p2.jpg\n")
    assert run_make_pet(first, out).returncode == 0
    before = folder_state(out)

    written = []

    def disk_fills_up(image, path):
        if written:
            raise OSError(errno.ENOSPC, "No space left on device")
        written.append(path)
        image.save(path, "JPEG")

    monkeypatch.setattr(pictures, "save_jpeg", disk_fills_up)
    story = read_story(write_story(pet_dir, "name: Pop\n[photo] photos/p3.jpg\n"
                                            "[photo] photos/p1.jpg\n"))
    with pytest.raises(PetError, match="the content folder cannot be written "
                                       r"\(No space left on device\)"):
        write_content(story, out / "content")
    assert written  # the run had begun to write
    assert folder_state(out) == before  # and no scratch folder beside it


def test_the_readme_shows_the_shipped_example_as_it_is():
    example = (REPO / "content" / "examples" / "biscuit" / "story.txt").read_text()
    assert f"```text\n{example}```" in (REPO / "README.md").read_text()
