"""The tests' own lock compositor does what the Wayland lock tests rely on, shown with real
clients: Debian's wayland-info, and the tests' lock client (tests/wayland/lock-client.cpp), which
covers output i with COLOURS[i]."""

import re
import subprocess

import pytest

from lockhost import LOCK_CLIENT

TWO_OUTPUTS = ((1280, 1024), (1024, 768))
COLOURS = [(0x33, 0x66, 0xcc), (0xcc, 0x66, 0x33)]


def globals_of(host):
    """wayland-info's list of globals: interface -> how many."""
    out = subprocess.run(["wayland-info"], env=host.env, capture_output=True, text=True, timeout=10,
                         check=True).stdout
    counts = {}
    for interface in re.findall(r"^interface: '(\w+)'", out, re.M):
        counts[interface] = counts.get(interface, 0) + 1
    return counts, out


def assert_covered(host, outputs):
    """Each output shows one picture of its own size in the client's colour for it."""
    for i, (width, height) in enumerate(outputs):
        picture = host.snapshot(f"OUT-{i + 1}")
        assert (picture.width, picture.height) == (width, height)
        assert picture.colours() == {bytes(COLOURS[i])}


def test_globals_and_outputs_as_a_real_client_sees_them(lockhost):
    host = lockhost(outputs=TWO_OUTPUTS)
    counts, out = globals_of(host)
    for interface, n in [("wl_compositor", 1), ("wl_shm", 1), ("wl_output", 2), ("wl_seat", 1),
                         ("ext_session_lock_manager_v1", 1), ("zwlr_layer_shell_v1", 1)]:
        assert counts.get(interface) == n, (interface, out)
    for width, height in TWO_OUTPUTS:
        assert f"width: {width} px, height: {height} px" in out
    assert "capabilities: pointer keyboard" in out and "format" in out
    # The pointer goes where an output shows something: here nothing shows yet.
    with pytest.raises(AssertionError, match="no surface under 10,10"):
        host.motion(10, 10)

    # Outputs come and go on the test's demand.
    added = host.add_output(800, 600)
    host.remove_output("OUT-1")
    counts, out = globals_of(host)
    assert counts["wl_output"] == 2
    assert re.findall(r"name: (OUT-\d+)", out) == ["OUT-2", added]
    assert [(o["name"], o["width"], o["height"]) for o in host.state()["outputs"]] == \
        [("OUT-2", 1024, 768), (added, 800, 600)]


def test_lock_is_sent_once_every_output_shows_its_lock_surface_and_ends_on_the_password(lockhost):
    host = lockhost(outputs=TWO_OUTPUTS)
    state = host.state()
    assert not state["locked"] and state["focus"] is None
    client = host.start_client("--password", "Open Sesame")
    client.lines.expect("locked")
    client.lines.expect("frame")  # the last surface's frame is answered after the lock
    state = host.state()
    assert state["locked"] and state["client_alive"] and state["focus"] == "lock"
    assert all(o["has_lock_surface"] and o["committed"] for o in state["outputs"]), state
    assert_covered(host, TWO_OUTPUTS)

    host.type("open sesame")
    host.key("Return")
    assert client.lines.expect("wrong")[-1] == "key Return"
    assert host.state()["locked"]

    host.type("Open Sesame")  # the capitals need Shift, which the client reads from the keymap
    host.key("Return")
    client.lines.expect("unlocked")
    state = host.wait_for(lambda s: s["unlocked"], "the unlock")
    assert not state["locked"]
    assert client.process.wait(timeout=10) == 0


def test_a_lock_waits_for_every_output(lockhost):
    host = lockhost(outputs=TWO_OUTPUTS)
    host.start_client("--outputs", "1")
    state = host.wait_for(lambda s: s["outputs"][0]["committed"], "the first output's lock surface")
    assert not state["locked"]
    assert not state["outputs"][1]["has_lock_surface"]


def test_a_client_killed_while_locked_leaves_the_session_locked(lockhost):
    host = lockhost(outputs=TWO_OUTPUTS)
    client = host.start_client()
    client.lines.expect("locked")
    client.kill()
    state = host.wait_for(lambda s: not s["client_alive"], "the lock client to be gone")
    assert state["locked"] and not state["unlocked"]
    # Nothing shows the desktop, and no one gets keys.
    assert not any(o["committed"] for o in state["outputs"]), state
    assert state["focus"] is None
    with pytest.raises(AssertionError, match="nothing has the keyboard focus"):
        host.key("Return")

    # A new locker may take over the abandoned lock, and only its unlock ends it.
    successor = host.start_client()
    successor.lines.expect("locked")
    assert_covered(host, TWO_OUTPUTS)
    host.type("unlock")
    host.key("Return")
    successor.lines.expect("unlocked")
    assert not host.wait_for(lambda s: s["unlocked"], "the unlock")["locked"]


def test_a_refused_lock_is_finished(lockhost):
    host = lockhost()
    host.refuse_lock(True)
    client = host.start_client()
    client.lines.expect("finished")
    assert client.process.wait(timeout=10) == 3
    state = host.state()
    assert state["lock_refused"] and not state["locked"]


@pytest.mark.parametrize("end", ["key Escape", "remove_output OUT-2"])
def test_an_overlay_on_a_connection_handed_over_like_a_lockers_background(lockhost, end):
    host = lockhost(outputs=TWO_OUTPUTS, spawn=[LOCK_CLIENT, "--layer"])
    state = host.wait_for(
        lambda s: all(o["layer_surfaces"] == 1 and o["committed"] for o in s["outputs"]),
        "an overlay on every output")
    # The client came in on the handed-over socket, not through the compositor's own.
    assert state["clients"] == 1 and state["spawned"]["running"]
    assert state["focus"] == "layer"
    assert_covered(host, TWO_OUTPUTS)

    host.command(end)  # Escape ends the client; an output taken away closes its overlay
    state = host.wait_for(lambda s: not s["spawned"]["running"], "the client to end")
    assert state["spawned"]["exit_status"] == 0
    assert all(o["layer_surfaces"] == 0 for o in state["outputs"]), state
