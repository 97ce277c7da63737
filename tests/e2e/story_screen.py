"""What a story looks like on the full-screen saver's screen, the same on Linux and under Wine:
where the picture and the caption rows are, the run-time title card's gold ring, a photo as the
saver fits it, and photos made with an EXIF orientation that shows them upright. Every check
takes a screenshot (a Pillow image); grabbing it is the platform's test's own business."""

from pathlib import Path

from PIL import Image, ImageChops, ImageOps, ImageStat

EXAMPLE = Path(__file__).resolve().parents[2] / "content" / "examples" / "biscuit"
# The caption stack from the bottom up: (name, height).
CAPTION_BANDS = [("Label1", 50), ("l1", 35), ("l2", 27), ("l3", 21), ("l4", 19), ("l5", 16),
                 ("l6", 13), ("l7", 11), ("l8", 10)]
CAPTION_STACK_HEIGHT = sum(h for _, h in CAPTION_BANDS)
RING_GOLD = (240, 200, 96)
RED = (220, 30, 30)


def is_yellow(rgb):
    r, g, b = rgb[:3]
    return r > 200 and g > 200 and b < 90


def near(colour, expected, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def expected_picture_rect(width, height):
    """Left, top, width and height of the full-screen saver's picture: centred above the caption
    band, 320 x 240 on screens up to 1024 x 768 and 640 x 480 on larger ones."""
    pw, ph = (640, 480) if width > 1024 and height > 768 else (320, 240)
    top = max((height - CAPTION_STACK_HEIGHT) // 2 - ph // 2, 0)
    return width // 2 - pw // 2, top, pw, ph


def band_rows(screen_height):
    """Top and bottom (exclusive) of each caption band by name, on a full-screen saver."""
    rows, bottom = {}, screen_height
    for name, height in CAPTION_BANDS:
        rows[name] = (bottom - height, bottom)
        bottom -= height
    return rows


def row_lit(band):
    """Whether a caption band's screenshot holds yellow ink."""
    return any(is_yellow(band.getpixel((x, y)))
               for y in range(0, band.height, 2) for x in range(0, band.width, 2))


def shows_ring(picture):
    """The gold ring above the round portrait of a run-time title card (card pixel 320, 33)."""
    scale = picture.width / 640
    return near(picture.getpixel((int(320 * scale), int(33 * scale))), RING_GOLD)


def page_of(photo, fill=False):
    """The photo as the saver shows it on its 640 x 480 page."""
    with Image.open(photo) as image:
        upright = ImageOps.exif_transpose(image).convert("RGB")
    return (ImageOps.fit if fill else ImageOps.pad)(upright, (640, 480), Image.LANCZOS)


def shows_photo(picture, photo, fill=False, tolerance=24):
    """Whether the picture on screen is the photo, fitted to its page and scaled as shown."""
    shot = picture.convert("RGB")
    expected = page_of(photo, fill).resize(shot.size, Image.LANCZOS)
    return max(ImageStat.Stat(ImageChops.difference(shot, expected)).mean) <= tolerance


# How each EXIF orientation's pixels are stored so that, the tag applied, the photo is upright.
STORED_FOR = {
    1: lambda im: im,
    2: lambda im: im.transpose(Image.Transpose.FLIP_LEFT_RIGHT),
    3: lambda im: im.transpose(Image.Transpose.ROTATE_180),
    4: lambda im: im.transpose(Image.Transpose.FLIP_TOP_BOTTOM),
    5: lambda im: im.transpose(Image.Transpose.TRANSPOSE),
    6: lambda im: im.transpose(Image.Transpose.ROTATE_90),
    7: lambda im: im.transpose(Image.Transpose.TRANSVERSE),
    8: lambda im: im.transpose(Image.Transpose.ROTATE_270),
}


def save_oriented(upright, orientation, path):
    """`upright` saved with the EXIF orientation tag and its pixels turned to match."""
    exif = Image.Exif()
    exif[0x0112] = orientation
    STORED_FOR[orientation](upright).save(path, exif=exif.tobytes())


# The orientations a story of turned photos is made of, each with a corner colour of its own so
# that the screen tells which photo it shows.
ORIENTED = {1: (30, 200, 40), 3: (40, 50, 210), 6: (250, 250, 250), 8: (200, 40, 200)}


def write_oriented_story(folder):
    """A story in `folder` of one 4:3 photo per orientation of ORIENTED: a red top-left quadrant
    and its own colour bottom right, on grey. Answers the story file."""
    folder.mkdir(parents=True, exist_ok=True)
    lines = ["name: Upright", "[opening]", "Turned photos."]
    for orientation, corner in ORIENTED.items():
        upright = Image.new("RGB", (400, 300), (128, 128, 128))
        upright.paste(RED, (0, 0, 200, 150))
        upright.paste(corner, (200, 150, 400, 300))
        save_oriented(upright, orientation, folder / f"o{orientation}.jpg")
        # A few captions each: time enough to see every photo at the fastest speed.
        lines += [f"[photo] o{orientation}.jpg", f"Orientation {orientation}.", "Upright?", "Yes."]
    story = folder / "story.txt"
    story.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return story


def shows_upright(picture, orientation):
    """Whether the picture on screen is ORIENTED's photo of `orientation`, upright: red in the
    top-left quadrant, its own colour bottom right, grey in the other two."""
    w, h = picture.width, picture.height
    at = lambda fx, fy: picture.getpixel((int(fx * w), int(fy * h)))[:3]  # noqa: E731
    return (near(at(0.25, 0.25), RED) and near(at(0.75, 0.75), ORIENTED[orientation])
            and near(at(0.75, 0.25), (128, 128, 128)) and near(at(0.25, 0.75), (128, 128, 128)))


def plays_the_example_start(picture, lit, wait, timeouts=(10, 10, 60)):
    """Waits for the example story's start as the full-screen saver plays it: its title card,
    the first opening caption in the bottom row under it, then the first photo with its first
    caption alone in the bottom row (the row above holds the last of the empty rows that cleared
    the opening away). `picture()` is a screenshot of the saver's picture, `lit(name)` whether a
    caption row holds ink, `wait(condition, seconds, what)` a wait with a deadline; `timeouts`
    are the three waits' seconds."""
    card, caption, photo = timeouts
    wait(lambda: shows_ring(picture()), card, "the story's title card")
    wait(lambda: lit("l1"), caption, "the first opening caption")
    assert shows_ring(picture())
    beach = EXAMPLE / "photos" / "beach.jpg"
    wait(lambda: shows_photo(picture(), beach) and lit("l1") and not lit("l2"), photo,
         "the first photo and its first caption")
