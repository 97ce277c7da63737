"""Where the full-screen saver puts its picture: centred above the caption band, 320 x 240 on
screens up to 1024 x 768 and 640 x 480 on larger ones."""

import pytest
from PIL import Image

from support import (CAPTION_STACK_HEIGHT, CONTENT, FORM_CAPTION, XServer, expected_picture_rect,
                     lit_bbox, settled)


@pytest.fixture(scope="module", params=[(1024, 768), (1280, 1024)], ids=lambda s: f"{s[0]}x{s[1]}")
def xserver(request):
    server = XServer(*request.param)
    yield server
    server.stop()


def test_the_title_card_is_centred_above_the_caption_band(xserver, launch):
    width, height = xserver.size
    saver = launch("/s")
    window = xserver.wait_for_window(FORM_CAPTION)
    geometry = window.get_geometry()
    assert (geometry.x, geometry.y, geometry.width, geometry.height) == (0, 0, width, height)

    left, top, pw, ph = expected_picture_rect(width, height)
    card = Image.open(CONTENT / "title.bmp").convert("RGB")
    scale = pw / card.width
    cl, ct, cr, cb = lit_bbox(card)
    expected = (left + cl * scale, top + ct * scale, left + cr * scale, top + cb * scale)

    band_top = height - CAPTION_STACK_HEIGHT
    shown = settled(lambda: lit_bbox(xserver.screenshot(0, 0, width, band_top)), 10,
                    "the title card")
    # The scaling filter may blur an edge by a pixel or so.
    assert all(abs(a - b) <= 2.5 for a, b in zip(shown, expected)), (shown, expected)
    assert saver.alive()
