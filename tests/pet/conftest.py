"""make-pet under test: photos made on the spot, stories written next to them, and runs of the
real command line."""

import hashlib
import subprocess
import sys
from pathlib import Path

import pytest
from PIL import Image

REPO = Path(__file__).resolve().parents[2]
MAKE_PET = REPO / "tools" / "make-pet"
sys.path.insert(0, str(REPO / "tools"))


def run_make_pet(story, out, *options):
    """make-pet on `story` with its output in `out`, the story folder only unless options say more."""
    return subprocess.run([sys.executable, str(MAKE_PET), str(story), "--out", str(out),
                           *(options or ["--story-only"])],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def folder_state(folder):
    """Everything below `folder`: each file with a digest of its bytes, each folder as "folder";
    {} when there is no folder."""
    if not folder.exists():
        return {}
    return {str(p.relative_to(folder)):
            hashlib.sha256(p.read_bytes()).hexdigest() if p.is_file() else "folder"
            for p in sorted(folder.rglob("*"))}


def make_pet_dir(folder):
    """A folder for a story, with three small photos: photos/p1.jpg, p2.jpg and p3.jpg."""
    photos = folder / "photos"
    photos.mkdir(parents=True)
    for index, colour in enumerate([(200, 40, 40), (40, 160, 60), (50, 80, 200)], start=1):
        Image.new("RGB", (64, 48), colour).save(photos / f"p{index}.jpg")
    return folder


@pytest.fixture
def pet_dir(tmp_path):
    return make_pet_dir(tmp_path / "pet")


def write_story(folder, text, name="story.txt"):
    path = folder / name
    path.write_text(text)
    return path
