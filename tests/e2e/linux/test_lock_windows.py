"""The lock against other X clients: a display that goes away is said where the user looks."""

import pytest

from support import (BINARY, PAM_AVAILABLE, PROMPT_CAPTION, Saver, XServer, ask_to_close,
                     start_locked_saver)

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")


def log_text(home):
    path = home / ".local" / "state" / "orvane" / "tobble-screensaver.log"
    return path.read_text(errors="replace") if path.exists() else ""


def test_a_lost_display_is_said_on_standard_error_and_in_the_users_log(home, pam):
    # An X server of its own, which the test ends while the lock is up; the dialogs' toolkit has
    # been started by then, as a prompt was shown.
    server = XServer(800, 600)
    runs = []

    def launch(*args, env):
        runs.append(Saver(server, home, args, BINARY, env))
        return runs[-1]

    try:
        try:
            saver = start_locked_saver(server, launch, home, pam)
            ask_to_close(server)
            server.xdotool("key", "Escape")
            server.wait_until_gone(PROMPT_CAPTION)
        finally:
            server.stop()
        assert saver.wait_exit(timeout=10) != 0
        message = "lost the connection to the X display " + server.name
        assert message in saver.output()
        assert message in log_text(home)
    finally:
        for run in runs:
            run.kill()
