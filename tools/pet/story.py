"""Reading a story file with the program's own reader and checking its photos with the program's
own decoders, tobble-story --check, so that make-pet accepts exactly the stories the saver and
its setup dialog do. The format is described in the README ("Your own pet")."""

import functools
import json
import os
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

from .errors import PetError

MAX_PHOTOS = 14
REPO = Path(__file__).resolve().parents[2]
BUILD = REPO / "build" / "linux"  # the Linux preset's build, where the reader is made


@dataclass
class Text:
    value: str
    line: int


@dataclass
class Photo:
    path: Path     # resolved against the story's folder
    written: str   # as the story gives it, for messages
    line: int
    fill: bool     # fill the page and crop, rather than fit it whole on black
    captions: list = field(default_factory=list)


@dataclass
class Story:
    path: Path
    name: Text = None
    tagline: Text = None
    portrait: Photo = None  # the photo the program picture and the title card are cut from
    opening: list = field(default_factory=list)
    photos: list = field(default_factory=list)
    note: list = field(default_factory=list)


def check_story(path, own_fault=False):
    """The story at `path`, read and its photos checked. Its problems raise a PetError, one a
    line, as the setup dialog lists them; `own_fault` says that make-pet wrote the story itself,
    so that its problems are make-pet's own."""
    try:
        return _read(path, ["--check", os.fsencode(str(path))])
    except PetError as error:
        if not own_fault:
            raise
        raise PetError(f"the story folder make-pet wrote fails the saver's check, which is a "
                       f"fault of make-pet:\n{error}")


@functools.cache
def reader():
    """The reader program: $TOBBLE_STORY, or the one of the Linux build, built first."""
    if os.environ.get("TOBBLE_STORY"):
        return Path(os.environ["TOBBLE_STORY"])
    configure = ["cmake", "--preset", "linux", "-DBUILD_TESTING=OFF"]  # as `make run` does
    steps = [] if (BUILD / "CMakeCache.txt").exists() else [configure]
    steps.append(["cmake", "--build", str(BUILD), "--target", "tobble-story"])
    if not (BUILD / "tobble-story").exists():
        print(f"make-pet: building the story reader, {BUILD / 'tobble-story'}", flush=True)
    for step in steps:
        result = subprocess.run(step, cwd=REPO, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, errors="replace")
        if result.returncode:
            raise PetError(f"building the story reader failed at: {' '.join(step)}\n"
                           f"{result.stdout[-3000:]}")
    return BUILD / "tobble-story"


def _read(path, arguments):
    program = reader()
    result = subprocess.run([program, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Paths that are not UTF-8 come back as the same bytes, and stay the same path.
    problem = result.stderr.decode("utf-8", "surrogateescape").rstrip("\n")
    if result.returncode == 1:
        raise PetError(problem)
    if result.returncode:
        raise PetError(f"the story reader {program} failed (exit {result.returncode}): {problem}")
    found = json.loads(result.stdout.decode("utf-8", "surrogateescape"))
    photos = [_photo(photo) for photo in found["photos"]]
    return Story(Path(path), _text(found["name"]), found["tagline"] and _text(found["tagline"]),
                 _photo(found["portrait"]) if found["portrait"] else photos[0],
                 _texts(found["opening"]), photos, _texts(found["note"]))


def _text(found):
    return Text(found["text"], found["line"])


def _texts(found):
    return [_text(text) for text in found]


def _photo(found):
    return Photo(Path(found["path"]), found["written"], found["line"], found["fill"],
                 _texts(found["captions"]))
