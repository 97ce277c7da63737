"""Reading a story file: the pet's name and tagline, the opening captions, the photos with their
captions, and the closing note. The format is described in the README ("Your own pet")."""

import codecs
import re
import textwrap
import unicodedata
from dataclasses import dataclass, field
from pathlib import Path

from .errors import PetError, at

MAX_PHOTOS = 14
ROW_LENGTH = 54  # the longest caption row the slideshow shows on one line

# Punctuation that editors put in on their own, and the plain characters the saver shows instead.
PLAIN_PUNCTUATION = str.maketrans({
    "\u2018": "'", "\u2019": "'", "\u201a": "'", "\u2032": "'",
    "\u201c": '"', "\u201d": '"', "\u201e": '"', "\u2033": '"',
    "\u2013": "-", "\u2014": "-", "\u2212": "-", "\u2026": "...",
    "\u00a0": " ", "\u202f": " ", "\t": " ",
})
HEADING = re.compile(r"\[\s*([A-Za-z]+)(?:\s+([A-Za-z]+))?\s*\]\s*(.*)")
HEADER_LINE = re.compile(r"([A-Za-z]+)\s*:\s*(.*)")
HEADER_KEYS = ("name", "tagline", "portrait")
LOOKS_LIKE_MARKER = re.compile(r"image[0-9]+", re.IGNORECASE)
# Where editors end a line, so that a message's line number is the one the editor shows. (Python's
# own splitlines() also breaks at form feeds, vertical tabs and other separators.)
LINE_END = re.compile(r"\r\n|\r|\n")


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
    rows: list = field(default_factory=list)


@dataclass
class Story:
    path: Path
    name: Text = None
    tagline: Text = None
    portrait: Photo = None  # the photo the program picture and the title card are cut from
    opening: list = field(default_factory=list)
    photos: list = field(default_factory=list)
    note: list = field(default_factory=list)


def read_story(path):
    path = Path(path)
    try:
        data = path.read_bytes()
    except FileNotFoundError:
        raise PetError(f"{path}: there is no story file here")
    except OSError as error:
        raise PetError(f"{path}: the story file cannot be read ({error.strerror})")
    data = data.removeprefix(codecs.BOM_UTF8)  # which some editors put in front
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = len(re.split(LINE_END.pattern.encode(), data[:error.start]))
        raise PetError(f"{at(path, line)}: this is not UTF-8 text; save the story as UTF-8 "
                       "(plain text)")
    return parse_story(text, path)


def parse_story(text, path):
    """The story in `text`, read from the file `path` (for messages and photo paths)."""
    path = Path(path)
    story = Story(path)
    section = None  # None: the lines at the top; then "opening", a Photo, or "note"
    seen_any = False
    for number, raw in enumerate(LINE_END.split(text), start=1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        seen_any = True
        where = at(path, number)
        heading = HEADING.fullmatch(line) if line.startswith("[") else None
        if line.startswith("[") and not heading:
            raise PetError(f"{where}: a line that starts with [ is a heading, and this one is not "
                           "understood; the headings are [opening], [photo], [photo fill] and "
                           "[note]")
        if heading:
            section = _start_section(story, section, heading, where, number)
        elif section is None:
            _read_header_line(story, line, where, number)
        else:
            rows = caption_rows(line, where)
            (section.rows if isinstance(section, Photo) else
             story.opening if section == "opening" else story.note).extend(rows)

    if not seen_any:
        raise PetError(f"{path}: the story is empty; it needs at least a \"name:\" line and one "
                       "[photo] (see content/examples/)")
    if story.name is None:
        raise PetError(f"{path}: the story has no \"name:\" line; start it with the pet's name, "
                       "for example \"name: Biscuit\"")
    if not story.photos:
        raise PetError(f"{path}: the story has no [photo]; add at least one, with its path on the "
                       "heading line: \"[photo] photos/first.jpg\"")
    if story.portrait is None:
        story.portrait = story.photos[0]
    return story


def _read_header_line(story, line, where, number):
    match = HEADER_LINE.fullmatch(line)
    key = match.group(1).lower() if match else None
    if key not in HEADER_KEYS:
        raise PetError(f"{where}: before the first heading only the lines \"name:\", "
                       "\"tagline:\" and \"portrait:\" may stand; put captions under [opening] "
                       "or under a [photo]")
    value = unicodedata.normalize("NFC", match.group(2).strip())
    if getattr(story, key) is not None:
        raise PetError(f"{where}: the story gives \"{key}:\" twice; keep one")
    if not value:
        raise PetError(f"{where}: \"{key}:\" has nothing after it")
    if key == "portrait":
        story.portrait = _photo(story.path, value, where, number, fill=True)
    else:
        setattr(story, key, Text(value, number))


def _start_section(story, section, heading, where, number):
    kind, option, rest = heading.group(1).lower(), heading.group(2), heading.group(3).strip()
    option = option.lower() if option else None
    if section == "note":
        raise PetError(f"{where}: [note] closes the story; move this [{kind}] before it")
    if kind == "photo":
        if option not in (None, "fit", "fill"):
            raise PetError(f"{where}: [photo {option}] is not known; write [photo] to show the "
                           "whole photo on black, or [photo fill] to fill the screen and crop")
        if not rest:
            raise PetError(f"{where}: the photo's path is missing; write it after the heading: "
                           "\"[photo] photos/kitten.jpg\"")
        if len(story.photos) == MAX_PHOTOS:
            raise PetError(f"{where}: this is photo {MAX_PHOTOS + 1}; the saver shows at most "
                           f"{MAX_PHOTOS} photos, so leave some out")
        photo = _photo(story.path, rest, where, number, fill=option == "fill")
        story.photos.append(photo)
        return photo
    if kind in ("opening", "note") and not option and not rest:
        if kind == "opening" and (story.photos or story.opening or section == "opening"):
            raise PetError(f"{where}: [opening] comes once, before the first [photo]")
        return kind
    raise PetError(f"{where}: the heading [{' '.join(filter(None, (kind, option)))}]"
                   f"{' ' + rest if rest else ''} is not understood; the headings are "
                   "[opening], [photo] <path>, [photo fill] <path> and [note]")


def _photo(story_path, written, where, line, fill):
    try:
        path = Path(written).expanduser()
    except (RuntimeError, ValueError):  # "~name/...", and no user has that name here
        raise PetError(f"{where}: the photo \"{written}\" starts with a home folder (~) that is "
                       "not known here; write its path from the story's folder instead")
    return Photo(story_path.parent / path, written, line, fill)


def caption_rows(text, where):
    """One caption line of the story as the script rows that show it: plain ASCII, wrapped at
    word boundaries into rows the saver shows whole."""
    text = " ".join(unicodedata.normalize("NFC", text).translate(PLAIN_PUNCTUATION).split())
    for char in text:
        if not " " <= char <= "~":
            raise PetError(f"{where}: the saver's caption fonts show plain ASCII only, and "
                           f"\"{char}\" (U+{ord(char):04X}) is not; {_instead(char)}")
    for word in text.split(" "):
        if len(word) > ROW_LENGTH:
            raise PetError(f"{where}: the word \"{word}\" is {len(word)} characters long; a "
                           f"caption row holds at most {ROW_LENGTH}, so break it up")
    rows = textwrap.wrap(text, ROW_LENGTH, break_long_words=False, break_on_hyphens=False)
    for row in rows:
        if LOOKS_LIKE_MARKER.fullmatch(row):
            raise PetError(f"{where}: a caption row \"{row}\" would be taken for a picture "
                           "marker; write it another way (for example with a space: \"image 3\")")
    return rows


def _instead(char):
    """What to write for `char`: its letters without their accents, when those are plain ASCII
    (not so for a control character, or for "1/2" as one character)."""
    plain = "".join(c for c in unicodedata.normalize("NFKD", char) if not unicodedata.combining(c))
    if plain.strip() and all(" " <= c <= "~" for c in plain):
        return f"write \"{plain}\" instead"
    return "leave it out"
