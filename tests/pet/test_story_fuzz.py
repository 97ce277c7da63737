"""The story reader fuzzed with Hypothesis: whatever bytes a story file holds, make-pet reads a
story that becomes a valid script, or refuses it with its own error and a message that points at
the file or at one of its lines.

`make test` replays a fixed set of examples. A fuzz run (scripts/fuzz story) sets
STORY_FUZZ_SECONDS: each test then draws fresh examples until its share of that time is spent,
and what fails is shown shrunk to its smallest form."""

import functools
import itertools
import os
import re
import time
import unicodedata
from pathlib import Path

import pytest
from hypothesis import HealthCheck, example, given, settings, strategies as st
from PIL import Image

from conftest import REPO
from pet import pictures
from pet.errors import PetError
from pet.script import CLEARING_ROWS, script_text, title_copy_page
from pet.story import MAX_PHOTOS, ROW_LENGTH, caption_rows, parse_story, read_story

FUZZ_SECONDS = float(os.environ.get("STORY_FUZZ_SECONDS", 0))
EXAMPLE = (REPO / "content" / "examples" / "biscuit" / "story.txt").read_text()
EXAMPLE_LINES = EXAMPLE.splitlines()
# What editors break lines at; the line numbers in messages count the same way.
LINE_END = re.compile(r"\r\n|\r|\n")
MARKER = re.compile(r"image([1-9]|1[0-4])")          # a row the slideshow shows a page for
NEAR_MARKER = re.compile(r"image[0-9]+", re.IGNORECASE)  # a caption row the content check refuses


def budget(examples):
    """`examples` fixed examples in `make test`; in a fuzz run, fresh random rounds."""
    return settings(max_examples=200 if FUZZ_SECONDS else examples,
                    derandomize=not FUZZ_SECONDS, database=None, deadline=None, print_blob=True,
                    suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])


def fuzzed(share):
    """In a fuzz run, the test runs round after round for `share` of STORY_FUZZ_SECONDS, and
    reports how many examples it ran."""
    def wrap(test):
        if not FUZZ_SECONDS:
            return test
        inner = test.hypothesis.inner_test
        examples = 0

        @functools.wraps(inner)
        def counted(*args, **kwargs):
            nonlocal examples
            examples += 1
            return inner(*args, **kwargs)
        test.hypothesis.inner_test = counted

        @functools.wraps(test)
        def rounds(*args, **kwargs):
            started = time.monotonic()
            while time.monotonic() - started < share * FUZZ_SECONDS:
                test(*args, **kwargs)
            print(f"\nstory fuzz: {test.__name__}: {examples} examples in "
                  f"{time.monotonic() - started:.0f} s")
        return rounds
    return wrap


# --- What story files are made of ---------------------------------------------------------------

# Characters that mean something to the reader, or that editors and other systems put in files.
ODD = ("#[]:~ \t\r\n\x00\x0b\x0c\x1c\x1f\x7f\x85\u00a0\u00bd\u00eb\u2019\u201c\u2026\u2028"
       "\u202f\u0301\ufeff\u200b\U0001f436")
chars = st.one_of(st.sampled_from(ODD), st.characters(blacklist_categories=("Cs",)))
words = st.one_of(st.sampled_from(["Pip", "image3", "IMAGE14", "image 3", "a", "-", "..."]),
                  st.text(chars, max_size=8),
                  st.integers(ROW_LENGTH - 2, ROW_LENGTH + 2).map(lambda n: "w" * n))
phrases = st.lists(words, max_size=14).map(" ".join)
paths = st.one_of(st.sampled_from(["photos/a.jpg", "a b.png", "/abs/a.jpg", "../up.jpg", "~",
                                   "~/a.jpg", "~nobody-here/a.jpg", "a\x00.jpg", ""]),
                  st.text(chars, max_size=20))
header_lines = st.builds("{}{}{}".format,
                         st.sampled_from(["name", "name", "Tagline", "PORTRAIT", "colour", "",
                                          "name x"]),
                         st.sampled_from([": ", ":", " : ", ":\t", "=", ""]), phrases)
heading_lines = st.builds("[{}{}{}]{}{}".format,
                          st.sampled_from(["", " ", "\t"]),
                          st.sampled_from(["photo", "Photo", "photo fill", "photo FIT",
                                           "photo stretch", "opening", "note", "foto", "", "[",
                                           "opening fill"]),
                          st.sampled_from(["", " "]), st.sampled_from(["", " ", "  "]), paths)
story_lines = st.one_of(header_lines, heading_lines, phrases, phrases.map("#{}".format),
                        st.just(""))


@st.composite
def made_up_stories(draw):
    """Stories line by line from what a story holds: headers, headings with paths, captions,
    comments; enough of them to pass fourteen photos."""
    return "\n".join(draw(st.lists(header_lines, max_size=3)) + [draw(heading_lines)] +
                     draw(st.lists(st.one_of(heading_lines, story_lines), max_size=40)))


@st.composite
def well_made_stories(draw):
    """Stories as the README describes them, 1 to 15 photos, with captions of every kind."""
    plain = st.text(st.characters(min_codepoint=32, max_codepoint=126), min_size=1)
    odd = draw(st.integers(0, 3)) == 0  # most stories are in plain words, some in anything
    captions = st.lists(phrases if odd else plain, max_size=4)
    names = phrases if odd else st.one_of(st.sampled_from(["Pip", "Biscuit the Great"]), plain)
    some_paths = paths if odd else st.sampled_from(["photos/a.jpg", "b c.png", "../up.jpg"])
    lines = [f"name: {draw(names)}"]
    lines += draw(st.sampled_from([[], [f"tagline: {draw(names)}"]]))
    lines += draw(st.sampled_from([[], [f"portrait: {draw(some_paths)}"]]))
    lines += draw(st.sampled_from([[], ["[opening]", *draw(captions)]]))
    for _ in range(draw(st.integers(1, MAX_PHOTOS + 1))):
        lines += [f"[photo{draw(st.sampled_from(['', ' fill', ' fit']))}] {draw(some_paths)}",
                  *draw(captions)]
    lines += draw(st.sampled_from([[], ["[note]", *draw(captions)]]))
    return "\n".join(lines)


@st.composite
def mutated_examples(draw):
    """The shipped example, with lines dropped, repeated, swapped, cut short or made very long,
    and odd characters put in."""
    lines = list(EXAMPLE_LINES)
    for _ in range(draw(st.integers(0, 8))):
        at = draw(st.integers(0, max(len(lines) - 1, 0)))
        what = draw(st.sampled_from(["drop", "repeat", "swap", "cut", "insert", "long", "add"]))
        if what == "add" or not lines:
            lines.insert(at, draw(story_lines))
        elif what == "drop":
            del lines[at]
        elif what == "repeat":
            lines[at:at] = [lines[at]] * draw(st.integers(1, 16))
        elif what == "swap":
            other = draw(st.integers(0, len(lines) - 1))
            lines[at], lines[other] = lines[other], lines[at]
        else:
            line = lines[at]
            cut = draw(st.integers(0, len(line)))
            if what == "cut":
                lines[at] = line[:cut]
            elif what == "insert":
                lines[at] = line[:cut] + draw(st.text(chars, min_size=1, max_size=4)) + line[cut:]
            else:
                lines[at] = line + draw(st.sampled_from([" wag", "o", "\u00e9 "])) * \
                    draw(st.integers(10, 3000))
    ending = draw(st.sampled_from(["\n", "\r\n", "\r"]))
    return ending.join(lines) + draw(st.sampled_from(["", ending]))


texts = st.one_of(mutated_examples(), well_made_stories(), made_up_stories(),
                  st.text(chars, max_size=200))


@st.composite
def story_files(draw):
    """The bytes of a story file: text in one of the encodings editors save in, or any bytes."""
    if draw(st.integers(0, 9)) == 0:
        return draw(st.binary(max_size=300))
    encoding = draw(st.sampled_from(["utf-8"] * 20 + ["utf-8-sig", "utf-16", "utf-16-be",
                                                     "utf-32", "latin-1", "cp1252"]))
    data = bytearray(draw(texts).encode(encoding, errors="replace"))
    if data and draw(st.integers(0, 9)) == 0:
        data[draw(st.integers(0, len(data) - 1))] = draw(st.integers(0, 255))
    return bytes(data)


# --- What must hold -----------------------------------------------------------------------------

def editor_lines(data):
    """The lines of a story file as an editor shows them: text when it is UTF-8, bytes if not."""
    try:
        return LINE_END.split(data.decode("utf-8-sig"))
    except UnicodeDecodeError:
        return re.split(LINE_END.pattern.encode(), data)


def check_refusal(error, path, data):
    """The message names the file, or a line of it that has something on it, and says more."""
    message = str(error)
    assert message.startswith(f"{path}"), message
    where = re.match(re.escape(f"{path}") + r"(?::(\d+))?: \S", message)
    assert where, message
    if where.group(1):
        lines = editor_lines(data)
        number = int(where.group(1))
        assert 1 <= number <= len(lines), message
        line = lines[number - 1]
        if isinstance(line, bytes):  # not UTF-8: the line named holds the bytes that are not
            assert "not UTF-8" in message
            with pytest.raises(UnicodeDecodeError):
                line.decode("utf-8")
        else:
            assert line.strip() and not line.strip().startswith("#"), message
    for plain in re.findall(r'write "(.*)" instead', message):
        caption_rows(plain, "the plain form")  # what the message suggests can be written


def check_rows(rows):
    for row in rows:
        assert 0 < len(row) <= ROW_LENGTH and all(" " <= c <= "~" for c in row), row
        assert row == " ".join(row.split()) and not NEAR_MARKER.fullmatch(row), row
        assert caption_rows(row, "row") == [row]  # rows are final: reading them again keeps them


def check_story(story, data):
    lines = LINE_END.split(data.decode("utf-8-sig"))
    assert 1 <= len(story.photos) <= MAX_PHOTOS
    for text in filter(None, (story.name, story.tagline)):
        assert text.value and text.value == text.value.strip()
        assert text.value in unicodedata.normalize("NFC", lines[text.line - 1])
    assert story.name.line < min(photo.line for photo in story.photos)
    assert [p.line for p in story.photos] == sorted({p.line for p in story.photos})
    for photo in {id(p): p for p in story.photos + [story.portrait]}.values():
        line = lines[photo.line - 1].strip()  # a path is kept as written, to find the file by
        assert photo.written and photo.written == photo.written.strip()
        assert line.startswith("[") or line.lower().startswith("portrait")
        assert photo.written in line
        if not photo.written.startswith("~"):
            assert photo.path == story.path.parent / photo.written
    for rows in [story.opening, story.note] + [photo.rows for photo in story.photos]:
        check_rows(rows)
    check_script(story)


def check_script(story):
    """The script is what the content check accepts, and it reads back as the story: each page's
    marker, its captions, then enough empty rows to move the last caption out of sight."""
    rows = script_text(story).encode("ascii").decode().split("\n")
    assert rows.pop() == ""
    shown = []  # each marker's page and the rows after it
    for row in rows:
        if MARKER.fullmatch(row):
            shown.append((int(row[5:]), []))
        else:
            assert shown and not NEAR_MARKER.fullmatch(row)
            shown[-1][1].append(row)
    read_back = []
    for page, rows in shown:
        runs = [(caption, list(run)) for caption, run in itertools.groupby(rows, key=bool)]
        assert runs and not runs[-1][0]  # the page's last caption is moved out of sight
        assert all(len(run) >= CLEARING_ROWS for caption, run in runs if not caption)
        read_back.append((page, [run for caption, run in runs if caption]))
    copy = title_copy_page(story)
    pages = [(copy or 1, [story.opening])] + [(number, [photo.rows]) for number, photo in
                                             enumerate(story.photos, start=1)]
    pages[-1][1].append(story.note)
    assert read_back == [(page, [rows for rows in groups if rows]) for page, groups in pages]
    # The content folder holds exactly the pages the markers name, at most fourteen.
    assert {page for page, _ in shown} == set(range(1, len(story.photos) + 1)) | {copy} - {None}


def same_story(a, b):
    def fields(story):
        return (story.name, story.tagline, story.opening, story.note,
                [(p.written, p.line, p.fill, p.rows) for p in story.photos + [story.portrait]])
    return fields(a) == fields(b)


def outcome(path, data):
    """The story read from `data`, or the message it is refused with."""
    path.write_bytes(data)
    try:
        story = read_story(path)
    except PetError as error:
        check_refusal(error, path, data)
        return str(error)
    check_story(story, data)
    return story


@pytest.fixture(scope="module")
def story_path(tmp_path_factory):
    return tmp_path_factory.mktemp("fuzz") / "story.txt"


@fuzzed(share=0.7)
@budget(400)
@given(data=story_files())
# What fuzzing found once: line numbers counted unlike an editor's (at a form feed, in a file
# with CR line ends, after a byte order mark), a home folder that is not there, a character
# suggested for itself.
@example(data=b"name: Pip\n\x0c\n[photo]\n")
@example(data=b"name: Pip\r[photo] a.jpg\rNa\xefve\r")
@example(data=b"\xef\xbb\xbfname: Pip\n\x80\n")
@example(data=b"name: Pip\n[photo] ~nobody-here/a.jpg\n")
@example(data=b"name: Pip\n[photo] ~\x00\n")
@example(data=b"name: Pip\n[photo] a.jpg\nA NUL: \x00\n")
@example(data=b"name: Pip\n[photo] a.jpg\n\xc2\xbd a biscuit\n")
@example(data=b"name: Pip\n[photo] p\xcc\x81.jpg\n")  # an accent apart from its letter
def test_any_story_file_is_read_or_refused_with_a_message(story_path, data):
    outcome(story_path, data)


@fuzzed(share=0.2)
@budget(150)
@given(text=texts, ending=st.sampled_from(["\r\n", "\r"]), bom=st.booleans())
def test_line_ends_and_a_byte_order_mark_change_nothing(story_path, text, ending, bom):
    plain = outcome(story_path, text.encode())
    bom = bom and not text.startswith("\ufeff")  # which the reader takes for one already
    other = outcome(story_path, ("\ufeff" * bom + LINE_END.sub(ending, text)).encode())
    assert same_story(plain, other) if not isinstance(plain, str) else plain == other


PORTRAIT = Image.new("RGB", (64, 48), (90, 60, 30))


@fuzzed(share=0.1)
@budget(40)
@given(name=phrases, tagline=st.none() | phrases)
def test_a_name_and_tagline_that_are_read_go_on_the_title_card_or_are_refused(name, tagline):
    text = f"name: {name}\n" + (f"tagline: {tagline}\n" if tagline is not None else "") + \
        "[photo] a.jpg\n"
    try:
        card = pictures.title_card(parse_story(text, "story.txt"), PORTRAIT)
    except PetError as error:
        assert re.match(r"story\.txt(:\d+)?: \S", str(error)), error
    else:
        assert card.size == pictures.PAGE


def test_a_story_of_a_few_megabytes_is_read_whole():
    caption = "Good dog. " * 200_000
    story = parse_story("name: Pip\n[photo] a.jpg\n" + caption + "\n" + "# more\n" * 100_000 +
                        "[note]\nBye.\n", "story.txt")
    assert " ".join(story.photos[0].rows) == caption.strip()
    assert story.note == ["Bye."]
