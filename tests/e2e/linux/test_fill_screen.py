"""A story of the user's own filling a 1920 x 1080 screen: its first photo is drawn at the size
of the space above the caption rows, as sharp as the source photo resized to that box, not a
640 x 480 picture stretched."""

import math

import pytest
from PIL import Image, ImageFilter, ImageOps

from support import CONTENT, FORM_CAPTION, XServer, registry_text, wait_until, write_registry

BEACH = CONTENT / "examples" / "biscuit" / "photos" / "beach.jpg"
WIDTH, HEIGHT = 1920, 1080
# The caption rows grown by 1080 / 1024: Label1 52, l1 36, l2 28, l3 22, l4 20, l5 16, l6 13,
# l7 11, l8 10.
PICTURE_HEIGHT = HEIGHT - 208
# A detail of the photo with fine lines: the dog's face.
DETAIL = (935, 510, 1135, 670)
# What makes a picture sharp is its edges: the detail is compared by its Laplacian.
EDGES = ImageFilter.Kernel((3, 3), [0, -1, 0, -1, 4, -1, 0, -1, 0], 1, 128)


@pytest.fixture(scope="module")
def xserver():
    server = XServer(WIDTH, HEIGHT)
    yield server
    server.stop()


def edges(image):
    return list(image.convert("L").filter(EDGES).getdata())


def correlation(a, b):
    n = len(a)
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / math.sqrt(va * vb) if va and vb else 0.0


def references():
    """The photo fitted into the picture's box as Pillow resizes it, and the same photo made
    640 x 480 first and stretched to the box: what a sharp and a stretched screen show."""
    with Image.open(BEACH) as image:
        photo = ImageOps.exif_transpose(image).convert("RGB")
    sharp = ImageOps.pad(photo, (WIDTH, PICTURE_HEIGHT), Image.LANCZOS)
    small = ImageOps.pad(photo, (640, 480), Image.LANCZOS)
    # The 640 x 480 page holds the photo at the same shape; only its pixels are fewer.
    scale = min(640 / photo.width, 480 / photo.height)
    inner = (round(photo.width * scale), round(photo.height * scale))
    small = small.crop(((640 - inner[0]) // 2, (480 - inner[1]) // 2,
                        (640 + inner[0]) // 2, (480 + inner[1]) // 2))
    stretched = ImageOps.pad(small, (WIDTH, PICTURE_HEIGHT), Image.BILINEAR)
    return edges(sharp.crop(DETAIL)), edges(stretched.crop(DETAIL))


def test_the_first_photo_on_a_filled_screen_is_as_sharp_as_its_source(xserver, launch, home):
    write_registry(home, registry_text(speed=-1, story=CONTENT / "examples" / "biscuit" / "story.txt",
                                       fill=True))
    sharp, stretched = references()
    assert correlation(sharp, stretched) < 0.8, "the detail must tell the two apart"
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)

    def detail():
        return edges(xserver.screenshot(*DETAIL[:2], DETAIL[2] - DETAIL[0], DETAIL[3] - DETAIL[1]))

    def photo_whole():
        # The photo enters from the top: its bottom row is the wipe's last.
        bottom = xserver.screenshot(WIDTH // 2, PICTURE_HEIGHT - 2, 1, 1).convert("L")
        return bottom.getpixel((0, 0)) > 100 and correlation(detail(), sharp) > 0.5

    wait_until(photo_whole, 60, "the first photo, filling the screen")
    shown = detail()
    to_sharp, to_stretched = correlation(shown, sharp), correlation(shown, stretched)
    assert to_sharp > 0.9, to_sharp
    assert to_sharp > to_stretched + 0.1, (to_sharp, to_stretched)
    assert saver.alive()
