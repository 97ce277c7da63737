"""The slideshow script a story becomes, and which page picture each marker shows.

The slideshow skips the first picture change after it starts, so the title card stays up while
the rows after the script's first marker play: the opening captions go there, and the first
photo arrives with the second marker. On later rounds that first marker does show its page, so
it names a copy of the title card, and every round starts alike. With fourteen photos there is
no page left for that copy, and the first marker names the first photo instead.

The built-in script's rows are plain ASCII of at most 54 characters, which is all its fonts show
on one row: captions are made plain and wrapped here, and whatever cannot be is refused with its
line.
"""

import re
import textwrap
import unicodedata

from .errors import PetError, at
from .story import MAX_PHOTOS

CLEARING_ROWS = 8  # empty rows that push the last caption out of the eight caption rows
BITMAP_PAGE = 13   # the page the saver keeps as a 24-bit BMP; the others are JPEGs
ROW_LENGTH = 54  # the longest caption row the slideshow shows on one line

# Punctuation that editors put in on their own, and the plain characters the saver shows instead.
PLAIN_PUNCTUATION = str.maketrans({
    "\u2018": "'", "\u2019": "'", "\u201a": "'", "\u2032": "'",
    "\u201c": '"', "\u201d": '"', "\u201e": '"', "\u2033": '"',
    "\u2013": "-", "\u2014": "-", "\u2212": "-", "\u2026": "...",
    "\u00a0": " ", "\u202f": " ", "\t": " ",
})
LOOKS_LIKE_MARKER = re.compile(r"image[0-9]+", re.IGNORECASE)


def marker(page):
    return f"image{page}"


def page_file(page):
    return f"page{page:02d}.bmp" if page == BITMAP_PAGE else f"page{page:02d}.jpg"


def title_copy_page(story):
    """The page that holds the copy of the title card, or None when every page is a photo."""
    return MAX_PHOTOS if len(story.photos) < MAX_PHOTOS else None


def script_rows(story):
    clearing = [""] * CLEARING_ROWS

    rows = [marker(title_copy_page(story) or 1), *_rows(story, story.opening), *clearing]
    for page, photo in enumerate(story.photos, start=1):
        rows += [marker(page), *_rows(story, photo.captions), *clearing]
    if story.note:
        rows += [*_rows(story, story.note), *clearing]
    return rows


def _rows(story, captions):
    return [row for caption in captions
            for row in caption_rows(caption.value, at(story.path, caption.line))]


def script_text(story):
    return "".join(row + "\n" for row in script_rows(story))


def caption_rows(text, where):
    """One caption of the story as the script rows that show it: plain ASCII, wrapped at word
    boundaries into rows the saver shows whole."""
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
    (not so for "1/2" as one character)."""
    plain = "".join(c for c in unicodedata.normalize("NFKD", char) if not unicodedata.combining(c))
    if plain.strip() and all(" " <= c <= "~" for c in plain):
        return f"write \"{plain}\" instead"
    return "leave it out"
