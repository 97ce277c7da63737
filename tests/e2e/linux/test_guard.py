"""Only one copy runs at a time on a display, and the guard dies with its process, however it
ends. The lock is the exception: nothing but another lock keeps it from starting, neither an
open dialog or preview of the user's nor anything another user does."""

import os
import pwd
import subprocess
import sys
import tempfile
from pathlib import Path

import pytest
from Xlib.error import BadWindow

from support import FORM_CAPTION, XServer, is_viewable, registry_text, wait_until, write_registry

GUARD_NAME = "@Ov Tobble screen saver#"


def full_screen_form(xserver):
    """The full-screen saver's window, once it is shown over the whole screen."""
    for window, name in xserver.top_level_windows():
        try:
            if name == FORM_CAPTION and is_viewable(window):
                geometry = window.get_geometry()
                if (geometry.x, geometry.y, geometry.width, geometry.height) == (0, 0,
                                                                                 *xserver.size):
                    return window
        except BadWindow:
            pass
    return None


def assert_the_lock_covers(xserver, saver, sentinel):
    wait_until(lambda: full_screen_form(xserver), 10, "the full-screen saver")
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    sentinel.arm()
    sentinel.watch()
    sentinel.assert_held()
    assert saver.alive()


@pytest.mark.parametrize("args", [["/s"], ["/p", "123"], ["/c"], ["/a"], []],
                         ids=["full-screen", "preview", "settings", "password", "no-argument"])
def test_a_second_copy_ends_at_once_without_a_window(xserver, launch, home, args):
    first = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    second = launch(*args)
    assert second.wait_exit(timeout=5) == 0
    names = [name for _, name in xserver.top_level_windows()]
    assert names.count(FORM_CAPTION) == 1
    assert first.alive()


@pytest.fixture(params=["state tree", "runtime directory"])
def guard_env(request, tmp_path):
    """Where the guard lives: the user's state tree, or a runtime directory of the user's own."""
    if request.param == "state tree":
        return {}
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    return {"XDG_RUNTIME_DIR": str(runtime)}


def test_one_lock_at_a_time_and_a_new_one_after_a_kill(xserver, launch, home, guard_env):
    write_registry(home, registry_text(speed=-1))
    first = launch("/s", env=guard_env)
    wait_until(lambda: full_screen_form(xserver), 10, "the full-screen saver")
    assert launch("/s", env=guard_env).wait_exit(timeout=5) == 0
    first.kill()
    xserver.wait_until_gone(FORM_CAPTION)
    second = launch("/s", env=guard_env)
    wait_until(lambda: full_screen_form(xserver), 10, "the new full-screen saver")
    assert second.alive()


def start_other_mode(xserver, launch, mode):
    if mode == "settings":
        launch("/c")
        xserver.wait_for_window(FORM_CAPTION)
    elif mode == "password":
        launch("/a")
        xserver.wait_for_window("Change the screen saver password")
    else:
        host = xserver.plain_window(50, 50, 200, 150)
        launch("/p", str(host.id))
        wait_until(lambda: host.query_tree().children, 10, "the preview inside its window")


@pytest.mark.parametrize("mode", ["settings", "password", "preview"])
def test_the_lock_starts_and_covers_while_another_mode_runs(xserver, launch, sentinel, mode):
    start_other_mode(xserver, launch, mode)
    saver = launch("/s")
    assert_the_lock_covers(xserver, saver, sentinel)


SQUATTER = r"""
import fcntl, os, socket, struct, sys, time
# The name the guard once listened on, with a backlog of 0 that is kept full: whoever asks who
# holds it gets no answer.
name = b"\0" + sys.argv[1].encode()
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(name)
listener.listen(0)
queued = []
while True:
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.setblocking(False)
    try:
        client.connect(name)
    except BlockingIOError:
        break
    queued.append(client)
print("ready", flush=True)
# Then every file it can open where the victim keeps things is locked, and stays locked.
held = {}
while True:
    for top in sys.argv[2:]:
        for root, _, files in os.walk(top):
            for name in files:
                path = os.path.join(root, name)
                if path in held:
                    continue
                try:
                    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
                except OSError:
                    continue
                held[path] = fd
                for lock in (lambda: fcntl.flock(fd, fcntl.LOCK_SH | fcntl.LOCK_NB),
                             lambda: fcntl.fcntl(fd, fcntl.F_OFD_SETLK,
                                                 struct.pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))):
                    try:
                        lock()
                    except OSError:
                        pass
    time.sleep(0.01)
"""


@pytest.fixture
def shared_runtime_dir():
    """A runtime directory that every user may write, as a careless session might hand out."""
    path = Path(tempfile.mkdtemp(prefix="tobble-e2e-runtime-"))
    path.chmod(0o1777)
    yield path
    for entry in path.iterdir():
        entry.unlink()
    path.rmdir()


@pytest.mark.skipif(os.geteuid() != 0, reason="another user's process needs root to start")
def test_another_user_cannot_keep_the_lock_from_starting(xserver, launch, home, sentinel,
                                                         shared_runtime_dir, tmp_path):
    # A first run leaves behind whatever the guard keeps on disk, for the squatter to go after.
    env = {"XDG_RUNTIME_DIR": str(shared_runtime_dir)}
    first = launch("/s", env=env)
    wait_until(lambda: full_screen_form(xserver), 10, "the full-screen saver")
    first.kill()
    xserver.wait_until_gone(FORM_CAPTION)

    nobody = pwd.getpwnam("nobody")
    name = f"orvane-guard/{os.getuid()}/{xserver.name}/{GUARD_NAME}"
    said = tmp_path / "squatter.txt"
    with open(said, "w") as out:
        squatter = subprocess.Popen(
            ["setpriv", f"--reuid={nobody.pw_uid}", f"--regid={nobody.pw_gid}", "--clear-groups",
             "--", sys.executable, "-c", SQUATTER, name, str(shared_runtime_dir), str(home)],
            stdout=out)
    try:
        wait_until(lambda: said.read_text() == "ready\n", 10, "the squatter to hold the name")
        saver = launch("/s", env=env)
        assert_the_lock_covers(xserver, saver, sentinel)
        assert squatter.poll() is None
        # Nothing of the guard's lies where the other user could have reached it.
        assert not [p.name for p in shared_runtime_dir.iterdir() if p.stat().st_uid == os.getuid()]
    finally:
        squatter.kill()
        squatter.wait(timeout=10)


def test_one_copy_per_display_however_the_display_is_spelled(xserver, launch):
    other = XServer(800, 600)
    try:
        first = launch("/s")
        xserver.wait_for_window(FORM_CAPTION)
        beside = launch("/s", env=other.env())
        other.wait_for_window(FORM_CAPTION)
        # The same display with its screen number spelled out is the same place.
        again = launch("/s", env={"DISPLAY": f"{xserver.name}.0"})
        assert again.wait_exit(timeout=5) == 0
        assert first.alive() and beside.alive()
    finally:
        other.stop()
