"""The locked saver on Wayland: with the password on, `/s` locks the session through the
compositor's session lock (ext-session-lock-v1), asks for the password in its own prompt on the
first output, and unlocks only on the right one. No compositor in Debian 12 offers that protocol,
so these tests run against lockhost, the tests' own compositor (tests/wayland/lockhost), which
types keys on demand and reports what the lock and each output show. PAM is the real library
with a test module behind it (the `pam` fixture)."""

import os
import signal
import subprocess

import pytest

from support import (BINARY, PAM_AVAILABLE, PASSWORD, make_home, read_registry, registry_text,
                     wait_until, write_registry)

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")

TWO_OUTPUTS = ((1024, 768), (800, 600))
WRONG = "wr0ng-guess"
YELLOW = (0xff, 0xff, 0x00)


class LockedSaver:
    """The program's `/s` with the password on, on lockhost with two outputs."""

    def __init__(self, host, home, pam_env):
        self.host, self.home = host, home
        env = {**host.env, **pam_env, "HOME": str(home), "XDG_CONFIG_HOME": str(home / "config"),
               "XDG_STATE_HOME": str(home / "state"), "ORVANE_WINDOWS_DIR": str(home / "windows"),
               "LANG": "C.UTF-8"}
        self.process = subprocess.Popen([str(BINARY), "/s"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)

    def wait_locked(self):
        """The compositor says the session is locked, with a lock surface that shows a buffer on
        every output."""
        def locked(state):
            return state["locked"] and state["client_alive"] and all(
                o["has_lock_surface"] and o["committed"] for o in state["outputs"])

        try:
            return self.host.wait_for(locked, "the session locked by the saver", timeout=15)
        except AssertionError:
            self.process.kill()
            raise AssertionError(self.process.communicate()[1].decode(errors="replace"))

    def log(self):
        path = self.home / "state" / "orvane" / "tobble-screensaver.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stderr.close()


@pytest.fixture
def start(lockhost, pam, tmp_path):
    """Starts the saver with the password on, on a lockhost of TWO_OUTPUTS (or `outputs`)."""
    savers = []

    def run(outputs=TWO_OUTPUTS, refuse=False):
        host = lockhost(outputs=outputs)
        if refuse:
            host.refuse_lock(True)
        home = make_home(tmp_path / "home")
        write_registry(home, registry_text(speed="2", use_password=1))
        savers.append(LockedSaver(host, home, pam[0]))
        return host, savers[-1]

    yield run
    for saver in savers:
        saver.kill()


def card(picture):
    """The prompt's card on the first output: (left, top, right, bottom) inside its yellow
    border, or None while no card shows. The border's top and bottom are the only long yellow
    rows there."""
    rows = []
    for y in range(picture.height // 4, 3 * picture.height // 4):
        lit = [x for x in range(picture.width) if picture.pixel(x, y) == YELLOW]
        if len(lit) >= 400 and lit[-1] - lit[0] + 1 == len(lit):
            rows.append((y, lit[0], lit[-1]))
    if len(rows) < 2:
        return None
    return rows[0][1], rows[0][0], rows[-1][2], rows[-1][0]


def lit_in_card(host):
    """The card's yellow pixels, which grow by a bullet's for each character typed; None while
    no card shows."""
    picture = host.snapshot("OUT-1")
    box = card(picture)
    if not box:
        return None
    left, top, right, bottom = box
    return sum(picture.pixel(x, y) == YELLOW
               for y in range(top, bottom + 1) for x in range(left, right + 1))


def test_a_wrong_password_keeps_it_locked_and_the_right_one_unlocks(start):
    host, saver = start()
    state = saver.wait_locked()
    assert state["focus"] == "lock"
    # Black on the second output; the slideshow on the first.
    assert host.snapshot("OUT-2").colours() == {bytes(3)}
    assert host.snapshot("OUT-1").colours() != {bytes(3)}

    # A key asks for the password, in the program's own prompt on the first output.
    host.key("space")
    empty = wait_until(lambda: lit_in_card(host), 10, "the prompt on the first output")
    host.type(WRONG)
    # A bullet for each character, never the characters.
    typed = wait_until(lambda: (n := lit_in_card(host)) and n > empty + len(WRONG) * 40 and n, 10,
                       "a bullet for each character typed")
    assert typed < empty + len(WRONG) * 120, (empty, typed)
    host.key("Return")
    # Refused: the card says so, the answer is gone, the session stays locked and the saver
    # goes on.
    wait_until(lambda: (n := lit_in_card(host)) and n < typed - len(WRONG) * 40, 10,
               "the answer checked and forgotten")
    state = host.state()
    assert state["locked"] and not state["unlocked"] and state["client_alive"]
    assert saver.process.poll() is None

    host.key("space")
    wait_until(lambda: lit_in_card(host), 10, "the prompt again")
    host.type(PASSWORD)
    host.key("Return")
    state = host.wait_for(lambda s: s["unlocked"], "the unlock")
    assert not state["locked"]
    assert saver.process.wait(timeout=10) == 0
    # It ends as a normal close does, leaving the settings as they were.
    assert read_registry(saver.home) == registry_text(speed="2", use_password=1)
    # The password shows nowhere in what it writes.
    _, err = saver.process.communicate()
    for text in (err.decode(errors="replace"), saver.log()):
        assert PASSWORD not in text and WRONG not in text


def test_a_pointer_move_asks_for_the_password_and_keeps_it_locked(start):
    host, saver = start()
    saver.wait_locked()
    # The first place the pointer is seen at is only the origin; the move after it counts.
    host.motion(1024 + 300, 200)
    host.motion(1024 + 320, 200)
    wait_until(lambda: lit_in_card(host), 10, "the prompt on the first output")
    state = host.state()
    assert state["locked"] and not state["unlocked"] and state["focus"] == "lock"
    assert saver.process.poll() is None
    # A move while the answer is typed leaves the answer alone; only the password ends it.
    host.type(PASSWORD[:3])
    host.motion(1024 + 100, 400)
    host.type(PASSWORD[3:])
    host.key("Return")
    host.wait_for(lambda s: s["unlocked"], "the unlock")
    assert saver.process.wait(timeout=10) == 0


def test_an_output_added_while_locked_gets_a_lock_surface(start):
    host, saver = start()
    saver.wait_locked()
    added = host.add_output(640, 480)
    state = host.wait_for(
        lambda s: any(o["name"] == added and o["has_lock_surface"] and o["committed"]
                      for o in s["outputs"]), "a lock surface on the output added")
    assert state["locked"] and not state["unlocked"]
    assert host.snapshot(added).colours() == {bytes(3)}
    assert saver.process.poll() is None


def test_killing_the_saver_leaves_the_session_locked(start):
    host, saver = start()
    saver.wait_locked()
    os.kill(saver.process.pid, signal.SIGKILL)
    state = host.wait_for(lambda s: not s["client_alive"], "the saver to be gone")
    assert state["locked"] and not state["unlocked"]
    assert not any(o["committed"] for o in state["outputs"]), state
    with pytest.raises(AssertionError, match="nothing has the keyboard focus"):
        host.key("Return")


def test_a_refused_lock_is_reported_and_covers_nothing(start):
    host, saver = start(refuse=True)
    _, err = saver.process.communicate(timeout=15)
    assert saver.process.returncode != 0
    assert b"refused to lock" in err and b"not locked" in err
    assert "refused to lock" in saver.log()
    state = host.state()
    assert state["lock_refused"] and not state["locked"]
    assert all(not o["committed"] and o["layer_surfaces"] == 0 for o in state["outputs"]), state
