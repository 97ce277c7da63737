"""Photos decoded by the screen saver's Windows photo service (the imaging component, under
Wine): upright whatever their EXIF orientation, fitted or filled into a box without distortion,
and refused with a clear status when they are not pictures, damaged, too large, or in a format
whose decoder is missing. The probe program decodes through the same service the .scr uses.
"""

import random
import struct
import zlib

import pytest
from PIL import Image, ImageOps
from story_screen import STORED_FOR  # how each orientation's photo is stored to show upright

RED, GREEN, BLUE, WHITE, BLACK = (220, 30, 30), (30, 200, 40), (40, 50, 210), (250, 250, 250), (0, 0, 0)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def decode(wine, path, width, height, fit="fit", held=False):
    """The probe's report as a dict, with the decoded box as "image" when it decoded. `held`:
    the photo decoded from its bytes in memory, as a story built into the saver is."""
    out = path.with_name("decoded.ppm")  # an ASCII name: the probe writes it with the C run time
    report = wine.probe("photo-held" if held else "photo", windows_path(path), width, height, fit,
                        windows_path(out))
    fields = dict(line.split("=", 1) for line in report.splitlines() if "=" in line)
    assert "status" in fields, report
    if fields["status"] == "ok":
        fields["area"] = tuple(int(v) for v in fields["area"].split())
        fields["reduction"] = int(fields["reduction"])
        with Image.open(out) as image:
            fields["image"] = image.convert("RGB")
    return fields


def quadrants(width, height):
    """A picture no turn or mirror maps onto itself: four colours, one to a quadrant."""
    image = Image.new("RGB", (width, height), WHITE)
    image.paste(RED, (0, 0, width // 2, height // 2))
    image.paste(GREEN, (width // 2, 0, width, height // 2))
    image.paste(BLUE, (0, height // 2, width // 2, height))
    return image


def assert_colour(actual, expected, where, tolerance=40):
    assert all(abs(a - e) <= tolerance for a, e in zip(actual, expected)), \
        f"{where}: {actual}, expected about {expected}"


def assert_quadrants(image, area, expected):
    """The quadrant centres of the photo's area hold the colours of `expected`'s."""
    left, top, width, height = area
    for fx in (0.25, 0.75):
        for fy in (0.25, 0.75):
            want = expected.getpixel((int(fx * expected.width), int(fy * expected.height)))
            assert_colour(image.getpixel((left + int(fx * width), top + int(fy * height))), want,
                          f"the photo at {fx, fy}")




@pytest.mark.parametrize("kind", ["jpg", "png"])
@pytest.mark.parametrize("orientation", sorted(STORED_FOR))
def test_each_orientation_is_shown_upright(wine, tmp_path, orientation, kind):
    upright = quadrants(360, 240)
    exif = Image.Exif()
    exif[0x0112] = orientation
    path = tmp_path / f"o{orientation}.{kind}"
    STORED_FOR[orientation](upright).save(path, exif=exif.tobytes())
    with Image.open(path) as stored:
        expected = ImageOps.exif_transpose(stored).convert("RGB")
    assert expected.size == upright.size

    photo = decode(wine, path, 360, 240)

    assert photo["status"] == "ok", photo
    assert photo["area"] == (0, 0, 360, 240)
    assert_quadrants(photo["image"], photo["area"], expected)
    assert_quadrants(photo["image"], photo["area"], upright)


@pytest.mark.parametrize("size, box, area, reduction", [
    # Wider than the box: bars left and right; the decoder reduces by 4 before averaging.
    ((4000, 3000), (800, 480), (80, 0, 640, 480), 4),
    # Tall: bars left and right, the photo a third as wide as it is high.
    ((300, 900), (800, 480), (320, 0, 160, 480), 1),
    # Narrower than the box is wide but flatter: bars above and below.
    ((4000, 1000), (800, 480), (0, 140, 800, 200), 4),
])
def test_fit_keeps_proportions_with_black_bars(wine, tmp_path, size, box, area, reduction):
    source = quadrants(*size)
    path = tmp_path / f"fit-{size[0]}x{size[1]}.jpg"
    source.save(path, quality=92)

    photo = decode(wine, path, *box)

    assert photo["status"] == "ok", photo
    assert photo["area"] == area
    left, top, width, height = photo["area"]
    assert abs(width / height - size[0] / size[1]) * height <= 1
    assert photo["reduction"] == reduction
    image = photo["image"]
    assert image.size == box
    # Everything outside the photo's area is black, up to its edge.
    for x, y in [(0, 0), (box[0] - 1, box[1] - 1), (left - 1, top + height // 2),
                 (left + width, top + height // 2), (left + width // 2, top - 1),
                 (left + width // 2, top + height)]:
        if 0 <= x < box[0] and 0 <= y < box[1] and not (left <= x < left + width and top <= y < top + height):
            assert image.getpixel((x, y)) == BLACK, (x, y)
    assert_quadrants(image, photo["area"], source)
    # The photo reaches its area's corners: no bar inside it.
    for x, y, colour in [(left + 1, top + 1, RED), (left + width - 2, top + 1, GREEN),
                         (left + 1, top + height - 2, BLUE), (left + width - 2, top + height - 2, WHITE)]:
        assert_colour(image.getpixel((x, y)), colour, f"corner {x, y}")


def test_fill_covers_the_box_and_cuts_both_sides_evenly(wine, tmp_path):
    # Four stripes of 100 pixels; filling a 100 x 100 box halves the photo to 200 x 100, so the
    # middle two stripes show, half the box each, and the outer two are cut away.
    source = Image.new("RGB", (400, 200))
    for i, colour in enumerate([RED, GREEN, BLUE, WHITE]):
        source.paste(colour, (100 * i, 0, 100 * (i + 1), 200))
    path = tmp_path / "stripes.png"
    source.save(path)

    photo = decode(wine, path, 100, 100, "fill")

    assert photo["status"] == "ok", photo
    assert photo["area"] == (0, 0, 100, 100)
    row = [photo["image"].getpixel((x, 50)) for x in range(100)]
    greens = [x for x, c in enumerate(row) if c[1] > 150 and c[0] < 100]
    blues = [x for x, c in enumerate(row) if c[2] > 150 and c[0] < 100]
    assert abs(len(greens) - len(blues)) <= 1, row
    assert len(greens) + len(blues) >= 98, row
    assert max(greens) < min(blues)
    for colour in (RED, WHITE):
        assert not any(all(abs(a - e) < 40 for a, e in zip(c, colour)) for c in row), row


@pytest.mark.parametrize("kind", ["png", "gif", "bmp", "tiff"])
def test_other_formats_decode(wine, tmp_path, kind):
    source = quadrants(300, 200)
    path = tmp_path / f"photo.{kind}"
    source.save(path)

    photo = decode(wine, path, 150, 150)

    assert photo["status"] == "ok", photo
    assert photo["area"] == (0, 25, 150, 100)
    assert_quadrants(photo["image"], photo["area"], source)


def test_a_path_in_any_language(wine, tmp_path):
    source = quadrants(200, 100)
    path = tmp_path / "фото-写真-Ωμέγα.jpg"
    source.save(path)

    photo = decode(wine, path, 200, 100)

    assert photo["status"] == "ok", photo
    assert_quadrants(photo["image"], photo["area"], source)


def png_claiming(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IEND", b"")


def jpeg_claiming(tmp_path, width, height):
    """A real small JPEG whose frame header claims another size."""
    path = tmp_path / "small.jpg"
    Image.new("RGB", (64, 48), RED).save(path)
    data = bytearray(path.read_bytes())
    frame = data.index(b"\xff\xc0")
    struct.pack_into(">HH", data, frame + 5, height, width)
    return bytes(data)


def noisy_jpeg(tmp_path):
    path = tmp_path / "noise.jpg"
    rng = random.Random(7)
    Image.frombytes("RGB", (640, 480), bytes(rng.randrange(256) for _ in range(640 * 480 * 3))).save(path)
    return path.read_bytes()


HEIC_HEAD = b"\x00\x00\x00\x18ftypheic\x00\x00\x00\x00mif1heic" + bytes(200)
WEBP_HEAD = b"RIFF\x40\x00\x00\x00WEBPVP8 " + bytes(64)


@pytest.mark.parametrize("name, make, status, says", [
    ("notes.jpg", lambda tmp: b"Dear diary, this is not a photo.\n", "not-a-picture",
     "not a picture Windows can decode"),
    ("empty.png", lambda tmp: b"", "not-a-picture", "not a picture"),
    ("cut.jpg", lambda tmp: noisy_jpeg(tmp)[:60000], "damaged", "damaged"),
    ("broken.png", lambda tmp: png_claiming(64, 64), "damaged", "damaged"),
    ("huge.jpg", lambda tmp: jpeg_claiming(tmp, 20000, 15001), "too-large", "300 megapixels"),
    ("huge.png", lambda tmp: png_claiming(30000, 10001), "too-large", "300 megapixels"),
    ("phone.heic", lambda tmp: HEIC_HEAD, "not-a-picture",
     "this photo is HEIC, and Windows has no HEIC decoder installed: "
     "install the HEIF and HEVC extensions, or save it as JPEG"),
    ("web.webp", lambda tmp: WEBP_HEAD, "not-a-picture", "install the WebP image extension"),
])
def test_bad_files_get_a_clear_status(wine, tmp_path, name, make, status, says):
    path = tmp_path / name
    path.write_bytes(make(tmp_path))

    photo = decode(wine, path, 640, 480)

    assert photo["status"] == status, photo
    assert says in photo["message"], photo
    assert name in photo["message"], photo


def test_a_photo_held_in_memory_decodes_as_its_file(wine, tmp_path):
    exif = Image.Exif()
    exif[0x0112] = 6
    STORED_FOR[6](quadrants(360, 240)).save(tmp_path / "turned.jpg", exif=exif.tobytes())
    quadrants(4000, 3000).save(tmp_path / "large.jpg", quality=90)
    quadrants(300, 200).save(tmp_path / "photo.gif")
    (tmp_path / "cut.jpg").write_bytes(noisy_jpeg(tmp_path)[:60000])
    (tmp_path / "phone.heic").write_bytes(HEIC_HEAD)
    for name, fit in [("turned.jpg", "fit"), ("large.jpg", "fill"), ("photo.gif", "fit"),
                      ("cut.jpg", "fit"), ("phone.heic", "fit")]:
        from_file = decode(wine, tmp_path / name, 320, 240, fit)
        held = decode(wine, tmp_path / name, 320, 240, fit, held=True)
        assert held.pop("image", None) == from_file.pop("image", None), name
        assert held == from_file, name


def test_exactly_300_megapixels_is_not_refused_for_its_size(wine, tmp_path):
    # The limit is "more than": a header at the limit gets as far as decoding (and this one,
    # with no pixel data behind it, is then damaged).
    path = tmp_path / "limit.png"
    path.write_bytes(png_claiming(20000, 15000))

    photo = decode(wine, path, 640, 480)

    assert photo["status"] != "too-large", photo


def test_a_missing_file_is_unreadable(wine, tmp_path):
    photo = decode(wine, tmp_path / "gone.jpg", 640, 480)

    assert photo["status"] == "unreadable", photo
    assert "gone.jpg" in photo["message"]
