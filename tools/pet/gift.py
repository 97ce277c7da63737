"""The folder a story is built into a saver from: the story file and a copy of each photo it
names, photo01.jpg and on, with the story's photo lines naming those copies, so that the saver
carries everything it shows. The story's text is kept line for line, so a line number of the
story still points at the same line. The folder is put in place only once all of it is there
and the program's own check passes it: a failed run leaves an earlier folder as it was."""

import os
import re
import shutil
import tempfile
from pathlib import Path

from .errors import PetError
from .story import check_story

REPO = Path(__file__).resolve().parents[2]
BUILT_IN = REPO / "content"
STORY_FILE = "story.txt"  # the name the program looks for (content/Gift.h)
LINE_END = re.compile(r"(\r\n|\r|\n)")  # where the story reader ends a line


def photo_name(number, source):
    """The copy's name: numbered, with the photo's own extension where it is a plain one."""
    extension = "".join(c for c in Path(source).suffix.lower() if c.isascii() and c.isalnum())
    return f"photo{number:02d}.{extension or 'img'}"


def plan(story):
    """The copies to make, source path -> name, each photo once however often it is named, in
    the order the story names them."""
    names = {}
    for photo in [*story.photos, story.portrait]:
        if photo.path not in names:
            names[photo.path] = photo_name(len(names) + 1, photo.path)
    return names


def rewritten(text, story, names):
    """The story's text with each photo line naming its copy. The reader gives each photo's
    line and its path as written, which is what the line ends with."""
    parts = LINE_END.split(text)
    for photo in {(p.line, p.written, p.path) for p in [*story.photos, story.portrait]}:
        line, written, path = photo
        index = 2 * (line - 1)
        before, found, after = parts[index].rpartition(written)
        if not found:
            raise PetError(f"{story.path}:{line}: make-pet cannot find the photo's path on its "
                           "line, which is a fault of make-pet")
        parts[index] = before + names[path] + after
    return "".join(parts)


def write_gift(story, destination):
    """Makes the folder `destination` from the story, replacing an earlier one only when the new
    one is complete and passes the program's check; returns the copies' names."""
    destination = Path(destination).absolute()
    if BUILT_IN.resolve() in [destination.resolve(), *destination.resolve().parents]:
        raise PetError(f"{destination} is inside the built-in content, which a story never "
                       "touches; choose another --out")
    names = plan(story)
    text = Path(story.path).read_bytes().decode("utf-8")
    work = None
    try:
        destination.parent.mkdir(parents=True, exist_ok=True)
        work = Path(tempfile.mkdtemp(prefix=f".{destination.name}-new-", dir=destination.parent))
        work.chmod(0o777 & ~_umask())  # a folder like any other, not the private one mkdtemp makes
        for source, name in names.items():
            shutil.copyfile(source, work / name)
        (work / STORY_FILE).write_bytes(rewritten(text, story, names).encode("utf-8"))
        check_story(work / STORY_FILE, own_fault=True)
        _replace(work, destination)
    except BaseException as error:
        if work:
            shutil.rmtree(work, ignore_errors=True)
        if isinstance(error, OSError):
            raise PetError(f"{destination}: the story's folder cannot be written "
                           f"({error.strerror or error})")
        raise
    return sorted(names.values())


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def _replace(new, destination):
    old = None
    if destination.exists():
        old = Path(tempfile.mkdtemp(prefix=f".{destination.name}-old-", dir=destination.parent))
        os.rename(destination, old / destination.name)
    try:
        os.rename(new, destination)
    except BaseException:
        if old:
            os.rename(old / destination.name, destination)
            shutil.rmtree(old, ignore_errors=True)
        raise
    if old:
        shutil.rmtree(old, ignore_errors=True)
