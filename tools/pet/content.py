"""Writing a story's content folder: every picture and the script, checked by the build's own
content check, and put in place only once all of it is there, so that a failed run leaves an
earlier folder as it was and never a half-written one."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

from . import pictures, script
from .errors import PetError

REPO = Path(__file__).resolve().parents[2]
BUILT_IN = REPO / "content"
COPIED_FROM_BUILT_IN = ("black.bmp", "glyph-ok.bmp", "glyph-about.bmp")
CONTENT_CHECK = REPO / "cmake" / "ContentCheck.cmake"


def render(story):
    """Every file of the content folder as name -> bytes or picture, made before anything is
    written, so that a photo that cannot be read stops the run with nothing on disk."""
    script_text = script.script_text(story).encode("ascii")  # the captions are checked first
    files = {}
    photos = [pictures.load_photo(photo, story.path) for photo in story.photos]
    portrait = next((image for photo, image in zip(story.photos, photos)
                     if photo.path == story.portrait.path), None)
    if portrait is None:
        portrait = pictures.load_photo(story.portrait, story.path)
    title = pictures.title_card(story, portrait)
    files["title.bmp"] = title
    files["program.bmp"] = pictures.program_picture(portrait)
    for page, (photo, image) in enumerate(zip(story.photos, photos), start=1):
        files[script.page_file(page)] = pictures.page_picture(image, photo.fill)
    copy_page = script.title_copy_page(story)
    if copy_page:
        files[script.page_file(copy_page)] = title
    for name in COPIED_FROM_BUILT_IN:
        files[name] = (BUILT_IN / name).read_bytes()
    files["script.txt"] = script_text
    return files


def write_content(story, destination):
    """Makes the content folder `destination` from the story, replacing an earlier one only
    when the new one is complete and passes the content check."""
    destination = Path(destination).absolute()
    if destination.resolve() == BUILT_IN.resolve():
        raise PetError(f"{destination} is the built-in content, which a story never replaces; "
                       "choose another --out")
    files = render(story)
    work = None
    try:
        destination.parent.mkdir(parents=True, exist_ok=True)
        work = Path(tempfile.mkdtemp(prefix=f".{destination.name}-new-", dir=destination.parent))
        work.chmod(0o777 & ~_umask())  # a folder like any other, not the private one mkdtemp makes
        for name, data in files.items():
            _write(work / name, data)
        _check(work, story)
        _replace(work, destination)
    except BaseException as error:
        if work:
            shutil.rmtree(work, ignore_errors=True)
        if isinstance(error, OSError):
            raise PetError(f"{destination}: the content folder cannot be written "
                           f"({error.strerror or error})")
        raise
    return files


def _umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def _write(path, data):
    if isinstance(data, bytes):
        path.write_bytes(data)
    elif path.suffix == ".jpg":
        pictures.save_jpeg(data, path)
    else:
        pictures.save_bmp(data, path)


def _check(folder, story):
    result = subprocess.run(
        ["cmake", f"-DTOBBLE_CONTENT_DIR={folder}", "-P", str(CONTENT_CHECK)],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise PetError(f"{story.path}: the content made from this story fails the build's "
                       f"content check, which is a fault of make-pet:\n{result.stdout}")


def _replace(new, destination):
    old = None
    if destination.exists():
        old = Path(tempfile.mkdtemp(prefix=f".{destination.name}-old-", dir=destination.parent))
        os.rename(destination, old / "content")
    try:
        os.rename(new, destination)
    except BaseException:
        if old:
            os.rename(old / "content", destination)
            shutil.rmtree(old, ignore_errors=True)
        raise
    if old:
        shutil.rmtree(old, ignore_errors=True)
