"""The script a story becomes: markers and clearing rows placed by make-pet, captions wrapped
into rows the saver shows whole."""

import pytest

from pet.errors import PetError
from pet.script import caption_rows, script_rows
from pet.story import parse_story

STORY = """# a comment
name: Pip
tagline: A good dog
[opening]
Hello Pip.
[photo] a.jpg
One.
Two.
[photo fill] b.jpg
[note]
BYE.
"""


def test_the_story_becomes_pages_with_markers_and_clearing_rows():
    story = parse_story(STORY, "pet/story.txt")
    assert (story.name.value, story.name.line, story.tagline.value) == ("Pip", 2, "A good dog")
    assert [(p.written, p.line, p.fill) for p in story.photos] == [("a.jpg", 6, False),
                                                                   ("b.jpg", 9, True)]
    assert story.portrait is story.photos[0]
    empty = [""] * 8
    assert script_rows(story) == [
        "image14", "Hello Pip.", *empty,  # the title card's copy: the first round skips it
        "image1", "One.", "Two.", *empty,
        "image2", *empty,
        "BYE.", *empty,
    ]


@pytest.mark.parametrize("text, rows", [
    ("x" * 54, ["x" * 54]),
    ("a " + "x" * 53, ["a", "x" * 53]),
    ("The red ball never came back, and you looked for it all summer long.",
     ["The red ball never came back, and you looked for it", "all summer long."]),
    ("  Spaces\t  between   words  ", ["Spaces between words"]),
    ("\u201cGood dog\u201d \u2013 it\u2019s true\u2026", ['"Good dog" - it\'s true...']),
    ("self-important, well-fed and quite-sure-of-herself-all-day-long dog of the house",
     ["self-important, well-fed and", "quite-sure-of-herself-all-day-long dog of the house"]),
    ("Image 3", ["Image 3"]),
])
def test_captions_are_wrapped_at_word_boundaries_into_rows_of_54(text, rows):
    assert caption_rows(text, "story.txt:1") == rows
    assert all(len(row) <= 54 for row in rows)


@pytest.mark.parametrize("text", ["image3", "IMAGE12", "image15",
                                  "x" * 50 + " image7"])
def test_no_caption_row_can_become_a_marker(text):
    with pytest.raises(PetError, match="would be taken for a picture marker"):
        caption_rows(text, "story.txt:1")
