"""Captions of a story in German, Greek, Japanese and Arabic on the full-screen saver's bottom
row, against the same text rendered by pango-view, a program that shares none of our drawing
code: the same glyphs, Arabic joined and right to left."""

import os
import subprocess

from PIL import Image, ImageChops

from support import FORM_CAPTION, band_rows, registry_text, user_log, wait_until, write_registry

# The bottom row's font, "MS Serif" 32 px bold, as the saver stands in for it on Linux.
L1_FONT = "Liberation Serif,DejaVu Serif,serif Bold 32px"
# Each caption with captions of about its length that must not pass for it.
CAPTIONS = {
    "German": ("Grüße aus München", ["Grüße aus Münster", "Grusse aus Munchen"]),
    "Greek": ("Καλημέρα κόσμε", ["Καληνύχτα κόσμε"]),
    "Japanese": ("こんにちは世界", ["こんばんは世界"]),
    # The same letters kept apart (a zero-width non-joiner between each two), and joined but
    # set left to right.
    "Arabic": ("مرحبا بالعالم", ["\u200c".join("مرحبا بالعالم"), "\u202d" "مرحبا بالعالم" "\u202c"]),
}
# Of the lit pixels, the share where the two differ by more than anti-aliasing does.
MOST_APART = 0.05
WIDEST_DIFFERENCE = 2  # pixels of ink width


def yellow_ink(image):
    """How yellow each pixel is (0 to 255): white and black are not."""
    red, green, blue = image.convert("RGB").split()
    return ImageChops.subtract(ImageChops.darker(red, green), blue)


def pango_view(text, out):
    """The text's yellow ink as pango-view draws it in the bottom row's font."""
    # The saver's language, which picks among the faces for a script.
    subprocess.run(["pango-view", "-q", "--single-par", "--margin=0", "--foreground=#ffff00",
                    "--background=#000000", "--font", L1_FONT, "-o", str(out), "-t", text],
                   env={**os.environ, "LC_ALL": "C.UTF-8"}, check=True)
    with Image.open(out) as image:
        return yellow_ink(image)


def ink_box(ink):
    return ink.point(lambda v: 255 if v > 60 else 0).getbbox()


def lit(ink):
    return ink.point(lambda v: 255 if v > 128 else 0, "1")


def count(mask):
    return mask.convert("L").histogram()[255]


def likeness(shown, reference):
    """How far apart the row's ink and the reference's are, laid over each other by the top
    left corners of their ink (the share of lit pixels that differ), and how much wider the
    row's ink is. The row cuts off what stands below it, so only what it shows is compared."""
    a, b = ink_box(shown), ink_box(reference)
    if not a or not b:
        return 1.0, None
    width = max(a[2] - a[0], b[2] - b[0])
    height = min(max(a[3] - a[1], b[3] - b[1]), shown.height - a[1])
    ours = shown.crop((a[0], a[1], a[0] + width, a[1] + height))
    theirs = reference.crop((b[0], b[1], b[0] + width, b[1] + height))
    far = ImageChops.difference(ours, theirs).point(lambda v: 255 if v > 96 else 0, "1")
    differ = count(ImageChops.logical_and(ImageChops.logical_xor(lit(ours), lit(theirs)), far))
    apart = differ / max(count(ImageChops.logical_or(lit(ours), lit(theirs))), 1)
    return apart, (a[2] - a[0]) - (b[2] - b[0])


def matches(shown, reference):
    apart, wider = likeness(shown, reference)
    return apart < MOST_APART and abs(wider) <= WIDEST_DIFFERENCE


def test_captions_in_four_scripts_show_the_glyphs_another_renderer_draws(
        xserver, launch, home, tmp_path):
    Image.new("RGB", (400, 300), (90, 90, 90)).save(tmp_path / "grey.png")
    story = tmp_path / "story.txt"
    story.write_text("name: Weltreise\n[opening]\n"
                     + "".join(caption + "\n" for caption, _ in CAPTIONS.values())
                     + "[photo] grey.png\nThe end.\n", encoding="utf-8")
    write_registry(home, registry_text(speed=-4, story=story))  # 400 ms a row

    references = {}
    for text in [text for caption, others in CAPTIONS.values() for text in [caption, *others]]:
        references[text] = pango_view(text, tmp_path / f"reference-{len(references)}.png")
        assert ink_box(references[text]), f"pango-view drew nothing for {text}"

    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    top, bottom = band_rows(xserver.size[1])["l1"]

    def bottom_row_showing(reference):
        row = yellow_ink(xserver.screenshot(0, top, xserver.size[0], bottom - top))
        return row if matches(row, reference) else None

    for language, (caption, _) in CAPTIONS.items():
        # Time enough to see it in the story's next round, should the test have missed its tick.
        shown = wait_until(lambda: bottom_row_showing(references[caption]), 40,
                           f"the {language} caption in the bottom row")
        for other in [text for text in references if text != caption]:
            assert not matches(shown, references[other]), \
                (language, other, likeness(shown, references[other]))
    assert saver.alive()
    assert user_log(home) == ""
