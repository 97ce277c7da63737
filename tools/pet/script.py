"""The slideshow script a story becomes, and which page picture each marker shows.

The slideshow skips the first picture change after it starts, so the title card stays up while
the rows after the script's first marker play: the opening captions go there, and the first
photo arrives with the second marker. On later rounds that first marker does show its page, so
it names a copy of the title card, and every round starts alike. With fourteen photos there is
no page left for that copy, and the first marker names the first photo instead.
"""

from .story import MAX_PHOTOS

CLEARING_ROWS = 8  # empty rows that push the last caption out of the eight caption rows
BITMAP_PAGE = 13   # the page the saver keeps as a 24-bit BMP; the others are JPEGs


def marker(page):
    return f"image{page}"


def page_file(page):
    return f"page{page:02d}.bmp" if page == BITMAP_PAGE else f"page{page:02d}.jpg"


def title_copy_page(story):
    """The page that holds the copy of the title card, or None when every page is a photo."""
    return MAX_PHOTOS if len(story.photos) < MAX_PHOTOS else None


def script_rows(story):
    clearing = [""] * CLEARING_ROWS
    rows = [marker(title_copy_page(story) or 1), *story.opening, *clearing]
    for page, photo in enumerate(story.photos, start=1):
        rows += [marker(page), *photo.rows, *clearing]
    if story.note:
        rows += [*story.note, *clearing]
    return rows


def script_text(story):
    return "".join(row + "\n" for row in script_rows(story))
