"""The virtual X server and the deadline waits that the tests, the run scripts and the bench
share (tools/xserver.py): a server answers at its size, is gone once stopped or once whoever
started it is gone, and a failure says what went wrong."""

import os
import signal
import subprocess
import sys
import time

import pytest
from Xlib import display as xdisplay
from Xlib.error import DisplayError

from support import REPO, wait_until
from xserver import Xvfb

HELPER = REPO / "tools" / "xserver.py"


def screen_of(name):
    """Width, height and depth of the display's screen."""
    connection = xdisplay.Display(name)
    screen = connection.screen()
    connection.close()
    return screen.width_in_pixels, screen.height_in_pixels, screen.root_depth


def answers(name):
    try:
        connection = xdisplay.Display(name)
    except DisplayError:
        return False
    connection.close()
    return True


def ended(pid):
    """The process has gone, or is only waiting for its parent to collect it."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def test_two_servers_answer_on_displays_of_their_own_at_their_size_until_stopped():
    with Xvfb(320, 200) as first, Xvfb(200, 100) as second:
        assert first.name != second.name
        assert (screen_of(first.name), screen_of(second.name)) == ((320, 200, 24), (200, 100, 24))
    for server in (first, second):
        assert server.process.poll() is not None
        assert not answers(server.name)


def test_the_server_ends_with_whoever_started_it():
    starter = subprocess.Popen(
        [sys.executable, "-c", "import sys, time; from xserver import Xvfb; "
         "print(Xvfb(100, 100).process.pid, flush=True); time.sleep(60)"],
        env={**os.environ, "PYTHONPATH": str(REPO / "tools")}, stdout=subprocess.PIPE, text=True)
    try:
        pid = int(starter.stdout.readline())
        assert not ended(pid)
    finally:
        starter.send_signal(signal.SIGKILL)
        starter.wait(timeout=10)
    wait_until(lambda: ended(pid), 10, "the server to end with its starter")


def test_served_from_a_script_the_server_lasts_as_long_as_the_scripts_input():
    serve = subprocess.Popen([HELPER, "serve", "320x200"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, text=True)
    name = serve.stdout.readline().strip()
    assert answers(name)
    serve.stdin.close()
    assert serve.wait(timeout=20) == 0
    assert not answers(name)


def test_a_server_that_cannot_start_says_why(tmp_path, monkeypatch):
    # Where only the launcher can be found, the server itself cannot.
    (tmp_path / "setpriv").symlink_to("/usr/bin/setpriv")
    monkeypatch.setenv("PATH", str(tmp_path))
    with pytest.raises(RuntimeError, match=r"(?s)Xvfb ended before it came up.*Xvfb"):
        Xvfb(100, 100)


def test_waiting_gives_the_first_true_value_or_fails_at_the_deadline_naming_what():
    answers_ = iter([0, None, "ready"])
    assert wait_until(lambda: next(answers_), 5, "a value") == "ready"
    started = time.monotonic()
    with pytest.raises(AssertionError, match="waiting for the impossible"):
        wait_until(lambda: False, 0.3, "the impossible")
    assert 0.3 <= time.monotonic() - started < 3


@pytest.mark.parametrize("command, status", [("true", 0), ("false", 1)])
def test_a_script_waits_on_a_command_until_it_succeeds_or_the_deadline(command, status):
    done = subprocess.run([HELPER, "wait", "0.3", "the command", command],
                          stderr=subprocess.PIPE, text=True, timeout=20)
    assert done.returncode == status
    assert ("waiting for the command" in done.stderr) == (status != 0)
