"""The story folder make-pet builds a saver from: the story kept line for line with its photo
lines naming copies of the photos, each photo copied once; any language accepted; replaced whole
or not at all. And the README shows the example story as it is."""

import errno
import shutil

import pytest

from conftest import REPO, folder_state, run_make_pet, write_story
from pet import gift
from pet.errors import PetError
from pet.story import check_story


def test_the_folder_holds_the_story_line_for_line_and_each_photo_once(pet_dir, tmp_path):
    (pet_dir / "photos" / "Face.JPEG").write_bytes((pet_dir / "photos" / "p3.jpg").read_bytes())
    story = write_story(pet_dir, "\r\n".join([
        "# Pip, in any language",
        "name: Pip der Große",
        "portrait:  photos/Face.JPEG ",
        "[photo]\tphotos/p1.jpg",
        "Καλημέρα, こんにちは, مرحبا",
        "[photo fill] photos/p2.jpg",
        "[photo] photos/p1.jpg",
        "photos/p1.jpg is this line's caption, and stays",
        ""]))
    run = run_make_pet(story, tmp_path / "out")
    assert run.returncode == 0, run.stderr

    folder = tmp_path / "out" / "story"
    assert sorted(p.name for p in folder.iterdir()) == [
        "photo01.jpg", "photo02.jpg", "photo03.jpeg", "story.txt"]
    for copy, source in [("photo01.jpg", "p1.jpg"), ("photo02.jpg", "p2.jpg"),
                         ("photo03.jpeg", "Face.JPEG")]:
        assert (folder / copy).read_bytes() == (pet_dir / "photos" / source).read_bytes()
    assert (folder / "story.txt").read_bytes().decode().split("\r\n") == [
        "# Pip, in any language",
        "name: Pip der Große",
        "portrait:  photo03.jpeg ",
        "[photo]\tphoto01.jpg",
        "Καλημέρα, こんにちは, مرحبا",
        "[photo fill] photo02.jpg",
        "[photo] photo01.jpg",
        "photos/p1.jpg is this line's caption, and stays",
        ""]


def test_a_run_that_fails_while_writing_keeps_the_earlier_folder(pet_dir, tmp_path, monkeypatch):
    out = tmp_path / "out"
    first = write_story(pet_dir, "name: Pip\n[photo] photos/p1.jpg\n[photo] photos/p2.jpg\n")
    assert run_make_pet(first, out).returncode == 0
    before = folder_state(out)

    copied, copy = [], shutil.copyfile

    def disk_fills_up(source, destination):
        if copied:
            raise OSError(errno.ENOSPC, "No space left on device")
        copied.append(destination)
        return copy(source, destination)

    monkeypatch.setattr(gift.shutil, "copyfile", disk_fills_up)
    story = check_story(write_story(pet_dir, "name: Pop\n[photo] photos/p3.jpg\n"
                                             "[photo] photos/p1.jpg\n"))
    with pytest.raises(PetError, match="the story's folder cannot be written "
                                       r"\(No space left on device\)"):
        gift.write_gift(story, out / "story")
    assert copied  # the run had begun to write
    assert folder_state(out) == before  # and no scratch folder beside it


def test_the_readme_shows_the_shipped_example_as_it_is():
    example = (REPO / "content" / "examples" / "biscuit" / "story.txt").read_text()
    assert f"```text\n{example}```" in (REPO / "README.md").read_text()
