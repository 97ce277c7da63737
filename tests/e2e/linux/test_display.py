"""The X display: which one could not be opened, or was lost, is said on standard error, and so
is a session that no driver of this build can serve."""

import pytest

from support import BINARY, FORM_CAPTION, MapWatch, Saver, XServer


@pytest.mark.parametrize("display, named", [("", "(DISPLAY is empty)"), (":4093", ":4093")],
                         ids=["empty", "no server"])
def test_a_display_that_cannot_be_opened_is_named(launch, display, named):
    saver = launch("/s", env={"DISPLAY": display})
    assert saver.wait_exit(timeout=10) == 1
    assert f"cannot open the X display {named}" in saver.output()


NO_DRIVER = {
    "a Wayland session without X": ({"DISPLAY": "", "XDG_SESSION_TYPE": "wayland"},
                                    "Wayland session without an X server"),
    "an unknown driver forced": ({"TOBBLE_DRIVER": "vnc"}, "TOBBLE_DRIVER=vnc: no such driver"),
}


@pytest.mark.parametrize("mode", ["/s", "/c"])
@pytest.mark.parametrize("case", NO_DRIVER.values(), ids=NO_DRIVER.keys())
def test_a_session_that_no_driver_serves_is_named(xserver, launch, case, mode):
    env, reason = case
    watch = MapWatch(xserver)
    saver = launch(mode, env=env)
    assert saver.wait_exit(timeout=10) == 1
    assert reason in saver.output()
    assert watch.mapped() == []


# The Wayland driver serves the full-screen saver alone; the dialogs need X11.
@pytest.mark.parametrize("mode, reason", [
    ("/s", "cannot connect to the Wayland compositor"),
    ("/c", "the Wayland driver runs only the full-screen saver"),
])
def test_the_wayland_driver_forced_says_what_it_cannot_do(xserver, launch, mode, reason):
    watch = MapWatch(xserver)
    saver = launch(mode, env={"TOBBLE_DRIVER": "wayland", "WAYLAND_DISPLAY": "wayland-404"})
    assert saver.wait_exit(timeout=10) == 1
    assert reason in saver.output()
    assert watch.mapped() == []


def test_the_x11_driver_forced_runs(xserver, launch):
    saver = launch("/s", env={"TOBBLE_DRIVER": "x11", "WAYLAND_DISPLAY": "wayland-0"})
    xserver.wait_for_window(FORM_CAPTION)
    xserver.xdotool("key", "x")
    assert saver.wait_exit(timeout=10) == 0, saver.output()


def test_losing_the_display_is_told_and_ends_the_program(home):
    server = XServer(640, 480)
    saver = Saver(server, home, ["/s"], BINARY, None)
    try:
        server.wait_for_window(FORM_CAPTION)
        server.x.close()
        server.process.kill()
        server.process.wait(timeout=10)
        assert saver.wait_exit(timeout=10) == 1
        assert f"lost the connection to the X display {server.name}" in saver.output()
    finally:
        saver.kill()
        if server.process.poll() is None:
            server.stop()
