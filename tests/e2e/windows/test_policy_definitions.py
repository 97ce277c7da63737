"""The policy definitions shipped for administrators (installer/policy): Windows' own tools cannot
check them here, so these tests read them as Group Policy does and hold them to what the saver
reads. Each policy's setting is written the way Group Policy writes it, from the definitions
alone, and the saver must act on it."""

import pathlib
import re
import xml.etree.ElementTree as ElementTree

import pytest

from conftest import wait_for
from test_config import checked, open_dialog
from test_policy import POLICY_KEY
from test_story_choice import PATHS, story

ROOT = pathlib.Path(__file__).resolve().parents[3] / "installer" / "policy"
NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
SYSTEM32 = "C:\\windows\\system32\\"


def definitions():
    return ElementTree.parse(ROOT / "TobbleScreenSaver.admx").getroot()


def texts():
    resources = ElementTree.parse(ROOT / "en-US" / "TobbleScreenSaver.adml").getroot()
    strings = {s.get("id"): s.text for s in resources.iterfind(".//p:stringTable/p:string", NS)}
    presentations = {p.get("id"): p
                     for p in resources.iterfind(".//p:presentationTable/p:presentation", NS)}
    return strings, presentations


def policy(name):
    found = definitions().find(f".//p:policies/p:policy[@name='{name}']", NS)
    assert found is not None, name
    return found


def speed_items():
    """The speed policy's items as (label shown to the administrator, value written)."""
    strings, _ = texts()
    enum = policy("MessageSpeed").find(".//p:elements/p:enum", NS)
    return [(strings[re.fullmatch(r"\$\(string\.(\w+)\)", item.get("displayName"))[1]],
             item.find("p:value/p:string", NS).text)
            for item in enum.iterfind("p:item", NS)]


def test_every_reference_resolves_and_every_policy_writes_where_the_saver_reads():
    strings, presentations = texts()
    admx = ElementTree.tostring(definitions(), encoding="unicode")
    for kind, name in re.findall(r"\$\((string|presentation)\.(\w+)\)", admx):
        assert name in (strings if kind == "string" else presentations), name
    policies = definitions().findall(".//p:policies/p:policy", NS)
    # Both hives: the saver reads the machine's policy first, then the user's.
    assert {(p.get("name"), p.get("key"), p.get("class")) for p in policies} == {
        ("MessageSpeed", POLICY_KEY, "Both"), ("Story", POLICY_KEY, "Both"),
        ("RequirePassword", POLICY_KEY, "Both")}
    # Every element of a policy is offered on its page.
    for p in policies:
        ids = {e.get("id") for e in p.iterfind("p:elements/*", NS)}
        page = presentations.get((p.get("presentation") or "")[len("$(presentation."):-1])
        assert ids == ({e.get("refId") for e in page} if page is not None else set())


def test_the_speed_items_are_the_panels_items_with_the_values_the_saver_stores():
    items = speed_items()
    # The panel's "1" (slowest) to "10" (fastest) are the stored speeds 9 down to 0, as text.
    assert [(label.split()[0], value) for label, value in items] == \
        [(str(10 - speed), str(speed)) for speed in range(9, -1, -1)]
    enum = policy("MessageSpeed").find(".//p:elements/p:enum", NS)
    assert (enum.get("valueName"), enum.get("required")) == ("Speed", "true")
    _, presentations = texts()
    dropdown = presentations["MessageSpeed"].find("p:dropdownList", NS)
    # Offered first: the speed a user has before choosing one (the built-in 4).
    assert items[int(dropdown.get("defaultItem"))][1] == "4"


def test_the_password_policy_can_only_switch_the_password_on():
    required = policy("RequirePassword")
    assert required.get("valueName") == "ScreenSaveUsePassword"
    assert required.find("p:enabledValue/p:decimal", NS).get("value") == "1"
    # Disabled removes the value: the user's own setting decides again.
    assert required.find("p:disabledValue/p:delete", NS) is not None


@pytest.fixture
def machine_policy(saver):
    """Writes values as Group Policy does for the machine; none is left behind."""
    saver.wine.reg_delete_tree(fr"HKLM\{POLICY_KEY}")
    yield lambda name, data, kind: saver.wine.reg_add(fr"HKLM\{POLICY_KEY}", name, data, kind)
    saver.wine.reg_delete_tree(fr"HKLM\{POLICY_KEY}")


@pytest.mark.parametrize("index", [0, 9])
def test_a_speed_item_enabled_by_group_policy_is_the_one_the_panel_shows_fixed(
        saver, machine_policy, index):
    label, value = speed_items()[index]
    machine_policy("Speed", value, "REG_SZ")
    process, dialog = open_dialog(saver, stored="4")
    assert checked(dialog) == [label.split()[0]]
    assert all(r["enabled"] == "0" for r in dialog.speed_radios)
    saver.screen.keys("Escape")
    assert process.wait(timeout=60) == 0


def test_a_story_enabled_by_group_policy_is_the_one_the_saver_plays(saver, machine_policy):
    text = policy("Story").find("p:elements/p:text", NS)
    # Written as REG_SZ (the saver expands nothing), and long enough for any path.
    assert text.get("expandable", "false") == "false"
    assert int(text.get("maxLength", "1023")) >= 32767
    assert text.get("required", "false") == "false"  # empty: the built-in story
    assert saver.wine.run(saver.wine.settings.win_probe, "save-story", PATHS[0]).returncode == 0
    for path in (PATHS[1], ""):
        machine_policy(text.get("valueName"), path, "REG_SZ")
        assert story(saver.wine) == (path, "administrator")


@pytest.fixture
def verifier(saver):
    """The stand-in password verifier in the system folder, refusing until `accept` exists;
    `asked` counts its questions."""
    installed = saver.wine.unix_path(SYSTEM32 + "PASSWORD.CPL")
    folder = installed.parent
    asked, accept = folder / "asked.txt", folder / "accept"
    installed.write_bytes(saver.wine.settings.password_cpl.read_bytes())
    saver.wine.reg_add(DESKTOP_KEY, "ScreenSaveUsePassword", "0", "REG_DWORD")
    yield asked, accept
    for path in (installed, asked, accept):
        path.unlink(missing_ok=True)
    saver.wine.run("reg", "delete", DESKTOP_KEY, "/v", "ScreenSaveUsePassword", "/f")


def questions(asked):
    return asked.read_text().count("asked") if asked.exists() else 0


def test_the_password_policy_enabled_asks_for_the_password_over_the_users_own_off(
        saver, machine_policy, verifier):
    asked, accept = verifier
    required = policy("RequirePassword")
    machine_policy(required.get("valueName"),
                   required.find("p:enabledValue/p:decimal", NS).get("value"), "REG_DWORD")
    process = saver.start("/s")
    saver.wait_window()
    saver.screen.keys("x")
    wait_for(lambda: questions(asked) == 1, 60, "the password question")
    # Refused: the saver goes on; the next key asks again and is let through.
    assert process.poll() is None
    accept.touch()
    saver.screen.keys("x")
    assert process.wait(timeout=60) == 0
    assert questions(asked) == 2


def test_without_the_password_policy_the_users_own_off_closes_at_once(saver, verifier):
    asked, _ = verifier
    process = saver.start("/s")
    saver.wait_window()
    saver.screen.keys("x")
    assert process.wait(timeout=60) == 0
    assert questions(asked) == 0
