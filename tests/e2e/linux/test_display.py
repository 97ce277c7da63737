"""The X display: which one could not be opened, or was lost, is said on standard error."""

import pytest

from support import BINARY, FORM_CAPTION, Saver, XServer


@pytest.mark.parametrize("display, named", [("", "(DISPLAY is empty)"), (":4093", ":4093")],
                         ids=["empty", "no server"])
def test_a_display_that_cannot_be_opened_is_named(launch, display, named):
    saver = launch("/s", env={"DISPLAY": display})
    assert saver.wait_exit(timeout=10) == 1
    assert f"cannot open the X display {named}" in saver.output()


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
