"""Where the full-screen saver puts its picture: centred above the caption band, 320 x 240 on
screens up to 1024 x 768 and 640 x 480 on larger ones."""

import pytest

from support import FORM_CAPTION, XServer, shows_title_card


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

    placed, boxes = shows_title_card(xserver, 0, 0, width, height)
    assert placed, boxes
    assert saver.alive()
