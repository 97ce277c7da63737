"""The full-screen saver on a Wayland desktop (Debian's sway, headless, two outputs): the title
card and the crawling caption on the first output, black on the other, an output added while it
runs covered too, and a key ends it. Started with no X server at all: everything it shows goes
through the compositor."""

import json
import os
import signal
import subprocess

import pytest
from PIL import Image, ImageChops, ImageStat

from support import (BINARY, CAPTION_STACK_HEIGHT, CONTENT, band_rows, expected_picture_rect,
                     expected_title_card_box, lit_bbox, make_home, registry_text, wait_until, write_registry,
                     yellow_extent)
from sway import FIRST_OUTPUT, is_black

SECOND_OUTPUT = (800, 600)
THIRD_OUTPUT = (640, 480)


@pytest.fixture
def desktop(sway):
    """sway with a second output right of the first, which shows the desktop's grey before the
    saver starts (so black there is the saver's doing)."""
    sway.add_output("HEADLESS-2", *SECOND_OUTPUT, left=FIRST_OUTPUT[0])
    wait_until(lambda: sway.screenshot("HEADLESS-2").size == SECOND_OUTPUT, 10, "the second output")
    assert not is_black(sway.screenshot("HEADLESS-2"))
    return sway


def start_saver(desktop, *args, env=None):
    return desktop.start([desktop.binary, *(args or ["/s"])], env=env, stderr=subprocess.PIPE)


def caption_extents(desktop):
    """The yellow caption's extent in each caption band of the first output."""
    shot = desktop.screenshot("HEADLESS-1")
    return {name: yellow_extent(shot, top, bottom)
            for name, (top, bottom) in band_rows(FIRST_OUTPUT[1]).items()}


def output_active(desktop, name):
    outputs = json.loads(desktop.swaymsg("-t", "get_outputs", "-r").stdout)
    return any(o["name"] == name and o["active"] for o in outputs)


def shows_title_card(desktop):
    """The first output's picture once the title card is there, in its own colours: the part the
    picture takes matches the card scaled to that size."""
    width, height = FIRST_OUTPUT
    left, top, pw, ph = expected_picture_rect(width, height)
    card = Image.open(CONTENT / "title.bmp").convert("RGB").resize((pw, ph))

    def matches():
        shot = desktop.screenshot("HEADLESS-1")
        part = shot.crop((left, top, left + pw, top + ph))
        difference = ImageStat.Stat(ImageChops.difference(part, card)).mean
        return shot if max(difference) < 12 else None

    return wait_until(matches, 15, "the title card on the first output")


def test_the_title_card_and_the_crawling_caption_on_the_first_output_black_on_the_other(desktop):
    saver = start_saver(desktop)
    shot = shows_title_card(desktop)
    shown = lit_bbox(shot.crop((0, 0, FIRST_OUTPUT[0], FIRST_OUTPUT[1] - CAPTION_STACK_HEIGHT)))
    expected = expected_title_card_box(*FIRST_OUTPUT)
    assert all(abs(a - b) <= 2.5 for a, b in zip(shown, expected)), (shown, expected)
    assert wait_until(lambda: is_black(desktop.screenshot("HEADLESS-2")), 10,
                      "black on the second output")

    # The caption comes in yellow in the caption rows, and moves on.
    first = wait_until(lambda: (e := caption_extents(desktop)) and any(e.values()) and e, 20,
                       "a caption")
    wait_until(lambda: caption_extents(desktop) != first, 20, "the caption to crawl")
    assert saver.poll() is None


# A seat without input devices gets a keyboard only while wtype's virtual one is there: the
# pause lets the saver take it up before the key.
@pytest.mark.parametrize("keys", [["-k", "Escape"], ["x"]], ids=["Escape", "a letter"])
def test_a_key_ends_it(desktop, keys):
    saver = start_saver(desktop)
    shows_title_card(desktop)
    desktop.run("wtype", "-s", "300", *keys)
    assert saver.wait(timeout=10) == 0
    assert not is_black(desktop.screenshot("HEADLESS-2"))


def test_an_output_added_while_it_runs_is_covered(desktop):
    saver = start_saver(desktop)
    shows_title_card(desktop)
    desktop.add_output("HEADLESS-3", *THIRD_OUTPUT, left=FIRST_OUTPUT[0] + SECOND_OUTPUT[0])
    wait_until(lambda: (s := desktop.screenshot("HEADLESS-3")).size == THIRD_OUTPUT and is_black(s),
               10, "black on the output added")
    assert is_black(desktop.screenshot("HEADLESS-2"))
    assert saver.poll() is None


# sway 1.7 cannot take a headless output away again, nor move a pointer: the tests' own
# compositor, which offers the layer shell too, does both.
@pytest.fixture
def on_lockhost(lockhost, tmp_path):
    """Starts `/s` on a lockhost of the given outputs, with a home of its own; answers the
    compositor and the program once every output shows an overlay."""
    savers = []

    def start(outputs):
        host = lockhost(outputs=outputs)
        home = make_home(tmp_path / "home")
        env = {**host.env, "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
               "ORVANE_WINDOWS_DIR": str(home / "windows"), "LANG": "C.UTF-8"}
        savers.append(subprocess.Popen([str(BINARY), "/s"], env=env, stderr=subprocess.PIPE))
        host.wait_for(one_surface_each, "an overlay on each output", timeout=15)
        return host, savers[-1]

    yield start
    for saver in savers:
        saver.kill()
        saver.wait()
        saver.stderr.close()


def one_surface_each(state):
    return all(o["layer_surfaces"] == 1 and o["committed"] for o in state["outputs"])


def test_an_output_removed_while_it_runs_leaves_it_running_and_the_rest_covered(on_lockhost):
    host, saver = on_lockhost((FIRST_OUTPUT, SECOND_OUTPUT, THIRD_OUTPUT))
    host.remove_output("OUT-2")
    state = host.wait_for(lambda s: len(s["outputs"]) == 2 and one_surface_each(s),
                          "an overlay on each output left")
    assert [o["name"] for o in state["outputs"]] == ["OUT-1", "OUT-3"]
    assert host.snapshot("OUT-3").colours() == {bytes(3)}
    assert host.snapshot("OUT-1").colours() != {bytes(3)}
    assert saver.poll() is None, saver.stderr.read()


def wait_for_two_changes(host):
    """The first output's picture changes twice (the caption crawls): by then the program has
    handled whatever the compositor sent it before."""
    for _ in range(2):
        before = host.snapshot("OUT-1")
        wait_until(lambda: host.snapshot("OUT-1") != before, 20, "the picture to change")


# As on X11 the first place the pointer is seen at is only the origin; it must then move more
# than 5 pixels either way. The pointer comes in on the first output (the slideshow's own) or on
# the black one beside it.
@pytest.mark.parametrize("x", [300, FIRST_OUTPUT[0] + 300], ids=["first output", "second output"])
def test_the_pointer_ends_it_once_it_moves_more_than_five_pixels(on_lockhost, x):
    host, saver = on_lockhost((FIRST_OUTPUT, SECOND_OUTPUT))
    host.motion(x, 200)  # enters the output's surface there
    host.motion(x + 5, 195)
    host.motion(x - 5, 205)
    wait_for_two_changes(host)
    assert saver.poll() is None, saver.stderr.read()
    host.motion(x + 6, 200)
    assert saver.wait(timeout=10) == 0
    state = host.wait_for(lambda s: all(o["layer_surfaces"] == 0 for o in s["outputs"]),
                          "the overlays gone")
    assert state["focus"] is None


def test_with_the_password_on_it_refuses_before_covering_anything(desktop):
    write_registry(desktop.home, registry_text(use_password=1))
    saver = start_saver(desktop)
    _, err = saver.communicate(timeout=10)
    assert saver.returncode != 0
    assert b"not locked" in err
    assert not is_black(desktop.screenshot("HEADLESS-2"))


@pytest.mark.parametrize("mode", ["/c", "/a", "/p 1234"])
def test_a_mode_the_wayland_driver_does_not_serve_fails_loudly(desktop, mode):
    saver = start_saver(desktop, *mode.split(), env={"TOBBLE_DRIVER": "wayland"})
    _, err = saver.communicate(timeout=10)
    assert saver.returncode != 0
    assert b"needs X11" in err


def test_the_idle_daemon_starts_it_and_a_key_ends_it(desktop):
    desktop.start(["swayidle", "-w", "timeout", "2", f"{desktop.binary} /s"])
    shows_title_card(desktop)
    assert wait_until(lambda: is_black(desktop.screenshot("HEADLESS-2")), 10,
                      "black on the second output")
    desktop.run("wtype", "-s", "300", "-k", "Escape")
    wait_until(lambda: not is_black(desktop.screenshot("HEADLESS-2")), 10,
               "the desktop back on the second output")


# Lockers that run a program as their background hand it a Wayland connection of its own in
# WAYLAND_SOCKET, with no display name to connect to; none is in Debian 12, so the tests' own
# compositor hands the saver a socket the same way.
@pytest.mark.parametrize("end", ["key", "SIGTERM"])
def test_as_a_lockers_background_on_a_handed_over_connection(lockhost, tmp_path, end):
    home = make_home(tmp_path / "home")
    program = ["env", "-u", "WAYLAND_DISPLAY", "-u", "DISPLAY", "-u", "XDG_SESSION_TYPE",
               f"HOME={home}", f"XDG_CONFIG_HOME={home / 'config'}",
               f"XDG_STATE_HOME={home / 'state'}", f"ORVANE_WINDOWS_DIR={home / 'windows'}",
               "LANG=C.UTF-8", BINARY, "/s"]
    host = lockhost(outputs=(FIRST_OUTPUT, SECOND_OUTPUT), spawn=program)
    state = host.wait_for(
        lambda s: all(o["layer_surfaces"] == 1 and o["committed"] for o in s["outputs"]),
        "an overlay on every output", timeout=15)
    # It came in on the handed-over socket, the only client there is.
    assert state["clients"] == 1 and state["spawned"]["running"]
    assert host.snapshot("OUT-2").colours() == {bytes(3)}
    assert host.snapshot("OUT-1").colours() != {bytes(3)}

    if end == "key":
        host.key("Escape")
    else:
        os.kill(state["spawned"]["pid"], signal.SIGTERM)
    state = host.wait_for(lambda s: not s["spawned"]["running"], "the saver to end")
    assert state["spawned"]["exit_status"] == (0 if end == "key" else 128 + signal.SIGTERM)
    assert all(o["layer_surfaces"] == 0 for o in state["outputs"]), state


# GNOME's compositor offers other programs neither the overlay nor the session lock. lockhost
# offers both: only the session's name can have kept the saver off it.
def test_on_gnome_without_x_it_says_to_use_gnomes_own_lock_and_covers_nothing(lockhost, tmp_path):
    host = lockhost(outputs=(FIRST_OUTPUT,))
    home = make_home(tmp_path / "home")
    env = {**host.env, "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
           "XDG_STATE_HOME": str(home / "state"), "XDG_CURRENT_DESKTOP": "ubuntu:GNOME",
           "XDG_SESSION_TYPE": "wayland", "LANG": "C.UTF-8"}
    saver = subprocess.run([str(BINARY), "/s"], env=env, capture_output=True, timeout=10)
    assert saver.returncode != 0
    assert b"GNOME offers other programs neither" in saver.stderr
    assert b"GNOME's own screen lock" in saver.stderr
    state = host.state()
    assert state["clients"] == 0
    assert all(o["layer_surfaces"] == 0 and not o["committed"] for o in state["outputs"]), state
