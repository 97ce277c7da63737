"""Lines in other scripts drawn by the screen saver's Windows text service (the wide text calls,
in the fonts the windows use, under Wine): Japanese and Arabic get their own glyphs, not the
boxes of missing ones, and are measured as drawn. The probe draws through the same service the
.scr uses."""

import pytest
from PIL import Image, ImageChops

FACE, HEIGHT, BOX_WIDTH = "MS Serif", 32, 600
# Private-use characters no installed font has: what a line of missing glyphs looks like.
MISSING = "\U000F0000"


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def draw(wine, folder, name, text):
    """The probe's drawn width of `text` and its picture (yellow on black)."""
    source, out = folder / f"{name}.txt", folder / f"{name}.ppm"
    source.write_bytes(text.encode("utf-8"))
    report = wine.probe("text", FACE, HEIGHT, windows_path(source), BOX_WIDTH, windows_path(out))
    fields = dict(line.split("=", 1) for line in report.splitlines() if "=" in line)
    assert "width" in fields, report
    with Image.open(out) as image:
        return int(fields["width"]), image.convert("RGB")


def lit_box(image):
    """(left, top, right, bottom) of the part of the picture that holds every lit pixel."""
    return image.convert("L").point(lambda v: 255 if v > 60 else 0).getbbox()


def lit(image):
    """That part, cropped; None when nothing is lit."""
    box = lit_box(image)
    return image.crop(box) if box else None


def apart(a, b):
    """The share of lit pixels that the other picture, laid over by top-left corners, shows dark."""
    size = max(a.width, b.width), max(a.height, b.height)

    def mask(image):
        canvas = Image.new("L", size)
        canvas.paste(image.convert("L"), (0, 0))
        return canvas.point(lambda v: 255 if v > 128 else 0)

    ma, mb = mask(a), mask(b)
    differ = sum(1 for v in ImageChops.difference(ma, mb).getdata() if v)
    either = sum(1 for v in ImageChops.lighter(ma, mb).getdata() if v)
    return differ / either if either else 1.0


@pytest.mark.parametrize("language, text", [
    ("Japanese", "こんにちは世界"),
    ("Arabic", "مرحبا بالعالم"),
])
def test_other_scripts_get_their_glyphs(wine, tmp_path, language, text):
    width, image = draw(wine, tmp_path, language, text)
    _, boxes = draw(wine, tmp_path, "missing", MISSING * len(text.replace(" ", "")))

    shown = lit(image)
    assert shown is not None, f"{language}: nothing drawn"
    assert width > 0
    # Drawn as measured: the ink spans about the measured width, centred in the box.
    assert abs(shown.width - width) <= HEIGHT // 4, (shown.width, width)
    left, _, right, _ = lit_box(image)
    assert abs((left + right) / 2 - BOX_WIDTH / 2) <= HEIGHT // 4, (left, right)
    # Not the boxes (or blanks) of glyphs the fonts lack.
    missing = lit(boxes)
    assert missing is None or apart(shown, missing) > 0.3

