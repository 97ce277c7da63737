class PetError(Exception):
    """A problem the person making the saver can fix: the message names the story line or the
    file, and says what to do."""


def at(path, line=None):
    """Where a message points: "story.txt:12" or "story.txt"."""
    return f"{path}:{line}" if line else f"{path}"
