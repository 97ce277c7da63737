"""The shipped example story, made into a Linux saver by make-pet: full screen it shows the
example's title card with the first opening caption, and after the first picture change the
story's first photo with that photo's first caption in the bottom caption row.

TOBBLE_SCREENSAVER names that saver, <out>/linux/tobble-screensaver; its content folder is
<out>/content."""

import pytest
from PIL import Image, ImageChops, ImageFont, ImageStat

from support import (BINARY, FORM_CAPTION, REPO, Captions, XServer, expected_picture_rect,
                     registry_text, wait_until, write_registry)

STORY = REPO / "content" / "examples" / "biscuit" / "story.txt"
CONTENT = BINARY.parent.parent / "content"
FIRST_PHOTO = STORY.parent / "photos" / "beach.jpg"
FIRST_OPENING_CAPTION = "Biscuit, this is your life."
FIRST_PHOTO_CAPTION = "The sea at last!"
# The font the Linux saver draws the bottom caption row in: 32 pixels, bold.
CAPTION_FONT = ImageFont.truetype("/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
                                  32)


@pytest.fixture(scope="module")
def xserver():
    server = XServer(1280, 1024)  # the picture at its own size, 640 x 480
    yield server
    server.stop()


def difference(a, b):
    """Mean difference of two pictures of one size, 0 (same) to 255."""
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def ink_width(text):
    left, _, right, _ = CAPTION_FONT.getbbox(text)
    return right - left


def caption_rows():
    rows = (CONTENT / "script.txt").read_text().split("\n")
    return [row for row in rows if row and not row.startswith("image")]


def bottom_caption(extents):
    """Which caption row of the script the bottom row shows, judged by the width of its yellow
    ink; None when the row is empty or matches no row."""
    if not extents["l1"]:
        return None
    shown = extents["l1"][1] - extents["l1"][0] + 1
    nearest = min(caption_rows(), key=lambda row: abs(ink_width(row) - shown))
    return nearest if abs(ink_width(nearest) - shown) <= 0.04 * shown else None


def test_title_card_then_the_first_photo_with_its_first_caption(xserver, launch, home):
    story = STORY.read_text()
    assert FIRST_OPENING_CAPTION in story and FIRST_PHOTO_CAPTION in story
    title = Image.open(CONTENT / "title.bmp").convert("RGB")
    photo = Image.open(FIRST_PHOTO).convert("RGB").resize((640, 480), Image.LANCZOS)
    assert difference(title, photo) > 40

    write_registry(home, registry_text(speed=-1))  # a caption row every second
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    left, top, width, height = expected_picture_rect(*xserver.size)
    captions = Captions(xserver)

    def screen():
        picture = xserver.screenshot(left, top, width, height)
        return picture, captions.extents()

    def showing(picture, first_caption):
        def check():
            shown, extents = screen()
            stack_above = any(extents[row] for row in ("l2", "l3", "l4", "l5", "l6", "l7", "l8"))
            return (difference(shown, picture) < 6 and not stack_above
                    and bottom_caption(extents) == first_caption)
        return check

    wait_until(showing(title, FIRST_OPENING_CAPTION), 10,
               "the title card with the first opening caption alone")
    # The opening's rows take a second each; then the picture change, two wipes of about 2.5 s.
    wait_until(showing(photo, FIRST_PHOTO_CAPTION), 40,
               "the first photo with its first caption alone")
    assert saver.alive()
