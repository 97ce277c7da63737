"""The pages make-pet writes from photos: upright whatever their EXIF orientation, fitted or
filled without distortion, transparency on black; and stories of 1 to 14 photos."""

import pytest
from PIL import Image, ImageChops, ImageDraw

from conftest import run_make_pet, write_story

WHITE, RED, GREEN, BLUE = (255, 255, 255), (220, 30, 30), (30, 180, 60), (30, 60, 220)


def quadrants():
    """A 300 x 200 photo, upright: red, green / blue, white."""
    image = Image.new("RGB", (300, 200), WHITE)
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, 149, 99), fill=RED)
    draw.rectangle((150, 0, 299, 99), fill=GREEN)
    draw.rectangle((0, 100, 149, 199), fill=BLUE)
    return image


# How a camera stores the upright photo for each EXIF orientation: 3 is upside down; 6 must be
# turned 90 degrees clockwise to be seen upright, so it is stored turned counter-clockwise
# (PIL's rotate turns counter-clockwise); 8 the other way round.
STORED_TURN = {1: 0, 3: 180, 6: 90, 8: -90}


def save_oriented(path, orientation):
    exif = Image.Exif()
    exif[0x0112] = orientation
    quadrants().rotate(STORED_TURN[orientation], expand=True).save(path, quality=95,
                                                                    exif=exif.tobytes())


def disc(size, centre, diameter):
    image = Image.new("RGB", size, WHITE)
    x, y, r = centre[0], centre[1], diameter / 2
    ImageDraw.Draw(image).ellipse((x - r, y - r, x + r - 1, y + r - 1), fill=BLUE)
    return image


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def blue_box(page):
    """Bounding box of the blue pixels: (left, top, right, bottom), right and bottom exclusive."""
    red, green, blue = page.split()
    mask = ImageChops.multiply(
        ImageChops.multiply(red.point(lambda v: 255 if v < 90 else 0),
                            green.point(lambda v: 255 if v < 110 else 0)),
        blue.point(lambda v: 255 if v > 170 else 0))
    return mask.getbbox()


@pytest.fixture(scope="module")
def pages(tmp_path_factory):
    """The pages made from one story with every kind of photo under test."""
    folder = tmp_path_factory.mktemp("pictures")
    photos = folder / "photos"
    photos.mkdir()
    for orientation in STORED_TURN:
        save_oriented(photos / f"orientation-{orientation}.jpg", orientation)
    disc((4000, 3000), (2000, 1500), 1500).save(photos / "large.jpg", quality=90)
    tall = disc((300, 900), (150, 450), 200)
    ImageDraw.Draw(tall).rectangle((0, 0, 299, 20), fill=RED)  # shows where the top went
    tall.save(photos / "tall.png")
    half = Image.new("RGBA", (80, 60), (0, 0, 0, 0))
    half.paste((220, 30, 30, 255), (40, 0, 80, 60))
    half.save(photos / "half-transparent.png")
    story = write_story(folder, "name: Test\n" + "".join(
        f"[photo{option}] photos/{name}\n" for option, name in [
            ("", "orientation-1.jpg"), ("", "orientation-3.jpg"), ("", "orientation-6.jpg"),
            ("", "orientation-8.jpg"), ("", "large.jpg"), ("", "tall.png"),
            (" fill", "tall.png"), ("", "half-transparent.png")]))
    run = run_make_pet(story, folder / "out")
    assert run.returncode == 0, run.stderr
    content = folder / "out" / "content"
    return [Image.open(content / f"page{n:02d}.jpg").convert("RGB") for n in range(1, 9)]


@pytest.mark.parametrize("orientation", STORED_TURN)
def test_photos_come_out_upright_whatever_their_exif_orientation(pages, orientation):
    page = pages[list(STORED_TURN).index(orientation)]
    assert page.size == (640, 480)
    # 300 x 200 fitted: 640 x 427 between black bands of 26 and 27 rows.
    for point, colour in [((160, 133), RED), ((480, 133), GREEN), ((160, 346), BLUE),
                          ((480, 346), WHITE), ((320, 10), (0, 0, 0)), ((320, 470), (0, 0, 0))]:
        assert near(page.getpixel(point), colour), (point, page.getpixel(point), colour)


def test_a_4000_by_3000_photo_fills_the_page_and_keeps_its_proportions(pages):
    page = pages[4]
    left, top, right, bottom = blue_box(page)
    assert abs((right - left) - 240) <= 3 and abs((bottom - top) - 240) <= 3
    assert abs((left + right) / 2 - 320) <= 2 and abs((top + bottom) / 2 - 240) <= 2
    assert all(near(page.getpixel(corner), WHITE) for corner in [(2, 2), (637, 477)])


def test_a_300_by_900_photo_is_fitted_between_black_bands(pages):
    page = pages[5]
    # 160 x 480 in the middle: the disc 200 across becomes 107 across, the red top stays on top.
    left, top, right, bottom = blue_box(page)
    assert abs((right - left) - 107) <= 3 and abs((bottom - top) - 107) <= 3
    assert abs((left + right) / 2 - 320) <= 2 and abs((top + bottom) / 2 - 240) <= 2
    assert near(page.getpixel((320, 4)), RED)
    for x in (0, 236, 404, 639):
        assert near(page.getpixel((x, 240)), (0, 0, 0), 12), x
    assert near(page.getpixel((244, 400)), WHITE) and near(page.getpixel((396, 400)), WHITE)


def test_fill_covers_the_page_and_crops_evenly_without_distortion(pages):
    page = pages[6]
    # The middle 300 x 225 of the photo, scaled by 640 / 300: the disc is 427 across.
    left, top, right, bottom = blue_box(page)
    assert abs((right - left) - 427) <= 4 and abs((bottom - top) - 427) <= 4
    assert abs((left + right) / 2 - 320) <= 2 and abs((top + bottom) / 2 - 240) <= 2
    assert all(near(page.getpixel(corner), WHITE) for corner in [(2, 2), (637, 2), (2, 477)])


def test_transparent_parts_of_a_photo_are_black(pages):
    page = pages[7]
    assert near(page.getpixel((160, 240)), (0, 0, 0), 12)
    assert near(page.getpixel((480, 240)), (220, 30, 30))


@pytest.mark.parametrize("count", [1, 13, 14])
def test_stories_of_one_to_fourteen_photos_make_a_content_folder(pet_dir, tmp_path, count):
    story = write_story(pet_dir, "name: Pip\n" + "".join(
        f"[photo] photos/p{1 + i % 3}.jpg\nPhoto {i + 1}.\n" for i in range(count)))
    run = run_make_pet(story, tmp_path / "out")
    assert run.returncode == 0, run.stderr  # the tool runs the build's content check itself
    content = tmp_path / "out" / "content"
    pages = sorted(p.name for p in content.glob("page*"))
    photo_pages = [f"page{n:02d}.{'bmp' if n == 13 else 'jpg'}" for n in range(1, count + 1)]
    # The title card's copy takes page 14 when a photo does not.
    assert pages == sorted(photo_pages + ([] if count == 14 else ["page14.jpg"]))
    rows = (content / "script.txt").read_text().split("\n")
    assert rows[0] == ("image1" if count == 14 else "image14")
    assert [r for r in rows if r.startswith("image")][1:] == [f"image{n}"
                                                            for n in range(1, count + 1)]
