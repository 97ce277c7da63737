"""The story choice in the registry: a path in any language stored by the saver's own registry
service as REG_SZ text that other programs read back as written, one written by another program
read back as written, and the administrator's story, from either policy hive, over the user's."""

import pytest

from conftest import SPEED_KEY
from test_policy import POLICY_KEY

PATHS = [
    r"C:\Users\Мария\Истории\кот.txt",
    r"D:\宠物\故事\猫.txt",
    r"E:\Ιστορίες\γάτα \"Μπισκότο\".txt",
    # Outside the basic plane: two UTF-16 units for one character.
    "C:\\Pets\\\U0001F415 Biscuit\\story.txt",
]


def exported(wine, tmp_path, key, name):
    """A value as `reg export` writes it (UTF-16 text): its data for text, None when absent."""
    out = tmp_path / "export.reg"
    done = wine.run("reg", "export", key, "Z:" + str(out).replace("/", "\\"), "/y")
    assert done.returncode == 0, done.stdout
    prefix = f'"{name}"="'
    for line in out.read_bytes().decode("utf-16").splitlines():
        if line.startswith(prefix):
            return line[len(prefix):-1].replace('\\"', '"').replace("\\\\", "\\")
    return None


def story(wine):
    report = wine.probe("story")
    fields = dict(line.split("=", 1) for line in report.splitlines() if "=" in line)
    return fields["story"], fields["source"]


@pytest.mark.parametrize("path", PATHS)
def test_a_path_in_any_language_is_stored_and_read_as_written(saver, tmp_path, path):
    wine = saver.wine
    assert wine.run(wine.settings.win_probe, "save-story", path).returncode == 0
    assert exported(wine, tmp_path, SPEED_KEY, "Story") == path
    assert story(wine) == (path, "user")
    # One written by another program, over the saver's, is read as that program wrote it.
    other = path.replace(".txt", " (2).txt")
    wine.reg_add(SPEED_KEY, "Story", other)
    assert story(wine) == (other, "user")


def test_the_story_choice_leaves_the_speed_as_it_was(saver, tmp_path):
    wine = saver.wine
    wine.reg_add(SPEED_KEY, "Speed", "7")
    assert wine.run(wine.settings.win_probe, "save-story", PATHS[0]).returncode == 0
    assert wine.reg_query(SPEED_KEY, "Speed") == ("REG_SZ", "7")


@pytest.fixture
def story_policy(saver):
    """Sets the administrator's story in a hive; no policy is left behind."""
    hives = ("HKLM", "HKCU")

    def clear():
        for hive in hives:
            saver.wine.reg_delete_tree(fr"{hive}\{POLICY_KEY}")

    def set_story(hive, data, kind="REG_SZ"):
        saver.wine.reg_add(fr"{hive}\{POLICY_KEY}", "Story", data, kind)

    clear()
    yield set_story
    clear()


@pytest.mark.parametrize("policies, expected", [
    # The machine's policy over the user's policy over the user's own.
    ([("HKLM", PATHS[1]), ("HKCU", PATHS[2])], (PATHS[1], "administrator")),
    ([("HKCU", PATHS[2])], (PATHS[2], "administrator")),
    # An empty policy is the administrator's choice of the built-in story.
    ([("HKLM", "")], ("", "administrator")),
    # A policy value of another kind leaves the choice to the next layer.
    ([("HKLM", "1", "REG_DWORD")], (PATHS[0], "user")),
    ([], (PATHS[0], "user")),
])
def test_the_administrators_story_wins_and_the_users_own_is_kept(
        saver, tmp_path, story_policy, policies, expected):
    wine = saver.wine
    assert wine.run(wine.settings.win_probe, "save-story", PATHS[0]).returncode == 0
    for hive, data, *kind in policies:
        story_policy(hive, data, *kind)
    assert story(wine) == expected
    assert exported(wine, tmp_path, SPEED_KEY, "Story") == PATHS[0]
