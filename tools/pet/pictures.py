"""The pictures of a pet's saver, made with Pillow: photos turned upright and fitted to a page,
the title card, and the program picture."""

import dataclasses
import io
import unicodedata
from pathlib import Path

from PIL import Image, ImageCms, ImageDraw, ImageFont, ImageOps, UnidentifiedImageError

from .errors import PetError, at

PAGE = (640, 480)
PROGRAM = (81, 70)
BLACK = (0, 0, 0)
FONTS = Path("/usr/share/fonts/truetype")
NAME_FONT = FONTS / "dejavu" / "DejaVuSerif-Bold.ttf"            # fonts-dejavu-core
TAGLINE_FONT = FONTS / "liberation2" / "LiberationSerif-Italic.ttf"  # fonts-liberation2
SRGB = ImageCms.createProfile("sRGB")
# The largest phone cameras take 200-megapixel photos; a JPEG that large still decodes at an
# eighth of its size (see load_photo).
Image.MAX_IMAGE_PIXELS = 300_000_000


def load_photo(photo, story_path):
    """The photo as it is meant to be seen: turned by its EXIF orientation, colours in sRGB,
    transparency on black."""
    where = at(story_path, photo.line)
    name = f"the photo \"{photo.written}\""
    try:
        with Image.open(photo.path) as image:
            # A JPEG decodes straight to a smaller size when that still covers a page.
            image.draft("RGB", (PAGE[0], PAGE[0]))
            image.load()
            upright = ImageOps.exif_transpose(image)
    except FileNotFoundError:
        raise PetError(f"{where}: {name} was not found (looked for {photo.path.absolute()}); "
                       "paths are relative to the story's folder")
    except IsADirectoryError:
        raise PetError(f"{where}: {name} is a folder; name a photo file")
    except PermissionError:
        raise PetError(f"{where}: {name} cannot be read: permission denied")
    except UnidentifiedImageError:
        raise PetError(f"{where}: {name} is not in a format the imaging library reads; save it "
                       "as JPEG or PNG")
    except Image.DecompressionBombError:
        raise PetError(f"{where}: {name} is far too large to be a photo; save a smaller copy")
    except (OSError, SyntaxError, ValueError) as error:
        raise PetError(f"{where}: {name} is damaged or cut short ({error}); export it again")
    return _in_srgb(_on_black(upright), upright.info.get("icc_profile"))


def _on_black(image):
    if image.mode in ("RGBA", "LA", "PA") or "transparency" in image.info:
        rgba = image.convert("RGBA")
        return Image.alpha_composite(Image.new("RGBA", rgba.size, BLACK + (255,)), rgba).convert(
            "RGB")
    return image.convert("RGB") if image.mode != "RGB" else image


def _in_srgb(image, profile):
    if not profile:
        return image
    try:
        return ImageCms.profileToProfile(image, ImageCms.ImageCmsProfile(io.BytesIO(profile)),
                                         SRGB, outputMode="RGB")
    except (ImageCms.PyCMSError, OSError, ValueError):
        return image  # a profile the colour engine cannot use: the colours as stored


def page_picture(image, fill):
    """A 640 x 480 page: the whole photo centred on black, or (fill) the page covered and the
    overhang cut off evenly."""
    if fill:
        return ImageOps.fit(image, PAGE, method=Image.LANCZOS)
    return ImageOps.pad(image, PAGE, method=Image.LANCZOS, color=BLACK)


def program_picture(portrait):
    return ImageOps.fit(portrait, PROGRAM, method=Image.LANCZOS)


def title_card(story, portrait):
    """Black, with the portrait in a gold ring, the name in large gold letters and the tagline
    in light blue italics below."""
    card = Image.new("RGB", PAGE, BLACK)
    draw = ImageDraw.Draw(card)
    centre_x = PAGE[0] // 2

    diameter, top, ring = 160, 36, 4
    left = centre_x - diameter // 2
    card.paste((240, 200, 96), (left - ring, top - ring), _disc_mask(diameter + 2 * ring))
    card.paste(ImageOps.fit(portrait, (diameter, diameter), method=Image.LANCZOS), (left, top),
               _disc_mask(diameter))

    name = _composed(story.name)
    name_font = _fitting_font(NAME_FONT, name, 64, 28, story.path)
    draw.text((centre_x, 270), name.value, font=name_font, fill=(255, 211, 107), anchor="mm")
    if story.tagline:
        tagline = _composed(story.tagline)
        tagline_font = _fitting_font(TAGLINE_FONT, tagline, 34, 18, story.path)
        draw.text((centre_x, 336), tagline.value, font=tagline_font, fill=(143, 208, 240),
                  anchor="mm")
    return card


def _composed(text):
    """The text with each accent joined to its letter, as the font has them."""
    return dataclasses.replace(text, value=unicodedata.normalize("NFC", text.value))


def _disc_mask(diameter, oversample=4):
    big = Image.new("L", (diameter * oversample,) * 2, 0)
    ImageDraw.Draw(big).ellipse((0, 0, diameter * oversample - 1, diameter * oversample - 1),
                                fill=255)
    return big.resize((diameter, diameter), Image.LANCZOS)


def _fitting_font(path, text, largest, smallest, story_path):
    """The font at the largest size from `largest` down to `smallest` at which `text` fits the
    card with a margin."""
    where = at(story_path, text.line)
    try:
        font = ImageFont.truetype(str(path), largest)
    except OSError:
        raise PetError(f"the font {path} is missing; run scripts/install-deps")
    missing = _missing_glyphs(font, text.value)
    if missing:
        raise PetError(f"{where}: the title card's font has no letter for "
                       f"{', '.join(repr(c) for c in missing)}; leave it out or write it another way")
    for size in range(largest, smallest - 1, -2):
        font = font.font_variant(size=size)
        if font.getlength(text.value) <= PAGE[0] - 40:
            return font
    raise PetError(f"{where}: \"{text.value}\" is too long for the title card; shorten it")


def _missing_glyphs(font, text):
    """The characters of `text` the font draws as its "no such letter" glyph."""
    notdef = font.getmask("\uffff")
    mark = (notdef.size, bytes(notdef))
    found = []
    for char in sorted(set(text)):
        if char.isspace():
            continue
        mask = font.getmask(char)
        if (mask.size, bytes(mask)) == mark:
            found.append(char)
    return found


def save_jpeg(image, path):
    """A baseline JPEG with three colour components at full colour resolution, no metadata."""
    image.save(path, "JPEG", quality=90, subsampling=0, progressive=False)


def save_bmp(image, path):
    """An uncompressed 24-bit BMP."""
    image.convert("RGB").save(path, "BMP")
