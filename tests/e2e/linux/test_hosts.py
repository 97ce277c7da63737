"""Started by a screen-saver host: the slideshow inside the window the host lends, laid out as on a
full screen of that window's size and following it; the host keeps the screen, the keyboard and
the pointer, and the program ends with a signal, with its window, or with the host."""

import os
import pwd
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import pytest
from Xlib import X

from support import (BINARY, Captions, XServer, copy_binary, make_home, read_registry,
                     registry_text, shows_title_card, wait_until, write_registry)

LEFT = ("LEFT", 0, 0, 1280, 1024)
RIGHT = ("RIGHT", 1280, 0, 1024, 768)
# The speed that makes a tick every 1000 ms.
ONE_SECOND_TICKS = -1


def process_stat(pid):
    """State, parent and start time of a process, or None once it is gone."""
    try:
        fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return None
    return fields[0], int(fields[1]), int(fields[19])


def ended(process):
    """`process` is (pid, start time): a number the system gave to another since counts as
    ended too."""
    stat = process_stat(process[0])
    return stat is None or stat[0] in ("Z", "X") or stat[2] != process[1]


def descendants(pid):
    """Every living process below `pid`, as (pid, start time)."""
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit() and (stat := process_stat(entry.name)):
            children.setdefault(stat[1], []).append((int(entry.name), stat[2]))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child[0])
    return found


def our_processes(processes, program=BINARY):
    """Those of `processes` that run our program (under whatever name the host gave it)."""
    mine = []
    for process in processes:
        try:
            if os.path.samefile(f"/proc/{process[0]}/exe", program) and not ended(process):
                mine.append(process)
        except OSError:
            pass
    return mine


def seconds_until_ended(processes, since, timeout=5):
    wait_until(lambda: all(ended(p) for p in processes), timeout, f"{processes} to end",
               interval=0.002)
    return time.monotonic() - since


def seconds_from_a_key_until_ended(xserver, processes, timeout=10):
    """A key now, and again each second until they have ended (a host may not listen at once
    after it has started them); the time from the last key."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pressed = time.monotonic()
        xserver.xdotool("key", "a")
        try:
            return seconds_until_ended(processes, pressed, timeout=1)
        except AssertionError:
            continue
    raise AssertionError(f"{processes} did not end on a key")


def kill_all(processes):
    for process in processes:
        if not ended(process):
            try:
                os.kill(process[0], signal.SIGKILL)
            except ProcessLookupError:
                pass


# ---- A plain window of our own as the host's ----

@pytest.fixture(scope="module")
def xserver():
    server = XServer(1600, 1200)
    yield server
    server.stop()


@pytest.fixture
def lent_window(xserver):
    with xserver.window_for_a_test(0, 0, 1024, 768) as window:
        yield window


def hosted_child(xserver, window):
    children = wait_until(lambda: window.query_tree().children, 10, "the program's window")
    child = children[0]
    wait_until(lambda: child.get_attributes().map_state == X.IsViewable, 5, "it to be shown")
    return child


def size_of(window):
    geometry = window.get_geometry()
    return geometry.x, geometry.y, geometry.width, geometry.height


def test_it_fills_the_lent_window_follows_its_size_and_ends_with_it(xserver, launch, home,
                                                                    lent_window):
    # No speed stored: a run that closed its form would store one.
    write_registry(home, registry_text(use_password=0))
    saver = launch("--root", env={"XSCREENSAVER_WINDOW": f"0x{lent_window.id:X}"})
    child = hosted_child(xserver, lent_window)
    assert size_of(child) == (0, 0, 1024, 768)
    placed, boxes = shows_title_card(xserver, 0, 0, 1024, 768)
    assert placed, boxes

    # Larger than 1024 x 768: the large picture, centred in the new size.
    lent_window.configure(width=1280, height=1024)
    xserver.x.sync()
    wait_until(lambda: size_of(child) == (0, 0, 1280, 1024), 5, "the window to follow")
    placed, boxes = shows_title_card(xserver, 0, 0, 1280, 1024)
    assert placed, boxes

    started = time.monotonic()
    lent_window.destroy()
    xserver.x.sync()
    assert saver.wait_exit(timeout=5) == 0
    took = time.monotonic() - started
    print(f"the saver ended {took * 1000:.0f} ms after its window was destroyed")
    assert took < 0.5
    assert "error" not in saver.output().lower()
    assert '"Speed"' not in read_registry(home)


def test_the_host_keeps_keyboard_pointer_and_cursor_and_a_signal_ends_it(xserver, launch, home,
                                                                         lent_window):
    write_registry(home, registry_text(speed=ONE_SECOND_TICKS, use_password=1))
    saver = launch("-root", env={"XSCREENSAVER_WINDOW": str(lent_window.id)})
    hosted_child(xserver, lent_window)
    captions = Captions(xserver, size=(1024, 768))
    xserver.xdotool("mousemove", 500, 400, "mousemove", 700, 600, "key", "a", "key", "Return")
    # A locker may tell its saver that its prompt closed.
    saver.process.send_signal(signal.SIGUSR1)
    # Keys, moves and the signal went by and the slideshow ran on: no password, no end.
    captions.wait_for_change()
    assert saver.alive()
    assert not xserver.cursor_blank()
    # Nothing of ours holds the keyboard or the pointer.
    assert xserver.root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync,
                                      X.CurrentTime) == X.GrabSuccess
    xserver.x.ungrab_keyboard(X.CurrentTime)
    assert xserver.root.grab_pointer(False, 0, X.GrabModeAsync, X.GrabModeAsync, X.NONE, X.NONE,
                                     X.CurrentTime) == X.GrabSuccess
    xserver.x.ungrab_pointer(X.CurrentTime)
    xserver.x.sync()

    started = time.monotonic()
    saver.process.send_signal(signal.SIGTERM)
    saver.wait_exit(timeout=5)
    took = time.monotonic() - started
    print(f"the saver ended {took * 1000:.1f} ms after SIGTERM")
    assert took < 0.1


def test_one_copy_per_lent_window(xserver, launch, home, lent_window):
    other = xserver.plain_window(1100, 0, 400, 300)
    first = launch("--root", env={"XSCREENSAVER_WINDOW": f"0x{lent_window.id:x}"})
    hosted_child(xserver, lent_window)
    # The preview of a host's settings names its window on the command line.
    second = launch("--root", "--window-id", f"0x{other.id:x}",
                    env={"XSCREENSAVER_WINDOW": f"0x{other.id:x}"})
    assert size_of(hosted_child(xserver, other)) == (0, 0, 400, 300)
    again = launch("-root", env={"XSCREENSAVER_WINDOW": str(lent_window.id)})
    assert again.wait_exit(timeout=5) == 0
    assert first.alive() and second.alive()
    other.destroy()
    xserver.x.sync()
    assert second.wait_exit(timeout=5) == 0


# ---- The real hosts ----

@pytest.fixture
def two_monitors():
    server = XServer(2304, 1024)
    server.split_into_monitors([LEFT, RIGHT])
    yield server
    server.stop()


def test_xsecurelock_runs_it_on_each_monitor_and_a_good_unlock_ends_both(two_monitors, tmp_path):
    saver = tmp_path / "saver_tobble-screensaver"
    saver.symlink_to(BINARY)
    auth = tmp_path / "auth_pass"
    auth.write_text("#!/bin/sh\n# Every unlock succeeds.\nexit 0\n")
    auth.chmod(0o755)
    home = make_home(tmp_path / "home")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(home),
           "XDG_CONFIG_HOME": str(home / "config"), "ORVANE_WINDOWS_DIR": str(home / "windows"),
           "LANG": "C.UTF-8", "XSECURELOCK_SAVER": str(saver), "XSECURELOCK_AUTH": str(auth),
           **two_monitors.env()}
    lock = subprocess.Popen(["xsecurelock"], env=env, start_new_session=True,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ours = []
    try:
        ours = wait_until(lambda: (found := our_processes(descendants(lock.pid))) and
                          len(found) == 2 and found, 10, "one saver per monitor")
        for _, left, top, width, height in (LEFT, RIGHT):
            placed, boxes = shows_title_card(two_monitors, left, top, width, height)
            assert placed, (left, top, boxes)

        took = seconds_from_a_key_until_ended(two_monitors, ours)
        print(f"both savers ended {took * 1000:.0f} ms after the key")
        assert took < 0.5
        assert lock.wait(timeout=5) == 0
    finally:
        kill_all(ours)
        if lock.poll() is None:
            os.killpg(lock.pid, signal.SIGKILL)
            lock.wait(timeout=5)


@pytest.fixture
def unprivileged():
    """A user that is not root (the host refuses to start programs as root), and a temporary
    folder that user owns with a home and a copy of the program in it."""
    if os.geteuid() == 0:
        account = pwd.getpwnam("nobody")
    else:
        account = pwd.getpwuid(os.geteuid())
    root = Path(tempfile.mkdtemp(prefix="tobble-host-"))
    root.chmod(0o755)
    home = make_home(root / "home")
    program = copy_binary(root)
    yield account, home, program
    subprocess.run(["rm", "-rf", str(root)], check=False)


def xscreensaver_settings(program):
    return "\n".join([
        "mode: one", "selected: 0", "lock: False", "splash: False", "fade: False",
        "unfade: False", "timeout: 1:00:00",
        f'programs: "Tobble" {program} --root \\n\\', ""])


def test_xscreensaver_runs_it_and_a_key_or_the_hosts_death_ends_it(xserver, unprivileged):
    account, home, program = unprivileged
    (home / ".xscreensaver").write_text(xscreensaver_settings(program))
    write_registry(home, registry_text(speed=ONE_SECOND_TICKS))
    for path in [home.parent, *home.parent.rglob("*")]:
        os.chown(path, account.pw_uid, account.pw_gid, follow_symlinks=False)

    def as_user(*command):
        switch = [] if account.pw_uid == os.geteuid() else [
            "setpriv", f"--reuid={account.pw_uid}", f"--regid={account.pw_gid}", "--clear-groups"]
        return [*switch, "env", "-i", f"HOME={home}", f"DISPLAY={xserver.name}",
                "PATH=/usr/bin:/bin", "LANG=C.UTF-8", f"XDG_CONFIG_HOME={home / 'config'}",
                f"ORVANE_WINDOWS_DIR={home / 'windows'}", *command]

    daemon = subprocess.Popen(as_user("xscreensaver", "-no-splash"), start_new_session=True,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = set()
    daemon_process = (daemon.pid, process_stat(daemon.pid)[2])

    def activate():
        wait_until(lambda: subprocess.run(as_user("xscreensaver-command", "-activate"),
                                          capture_output=True).returncode == 0,
                   10, "the host to take the command")
        found = wait_until(lambda: our_processes(descendants(daemon.pid), program), 10,
                           "our program")
        seen.update(descendants(daemon.pid))
        return found

    try:
        ours = activate()
        placed, boxes = shows_title_card(xserver, 0, 0, *xserver.size)
        assert placed, boxes
        captions = Captions(xserver)
        wait_until(lambda: any(captions.extents().values()), 10, "the first captions")

        took = seconds_from_a_key_until_ended(xserver, ours)
        print(f"the saver ended {took * 1000:.0f} ms after the key")
        assert took < 0.5

        # The host dies without a word to its programs: their windows vanish with it.
        ours = activate()
        shows_title_card(xserver, 0, 0, *xserver.size)
        host = [p for p in descendants(daemon.pid) if p not in ours] + [daemon_process]
        killed = time.monotonic()
        kill_all(host)
        took = seconds_until_ended(ours, killed)
        print(f"the saver ended {took * 1000:.0f} ms after its host was killed")
    finally:
        seen.update(descendants(daemon.pid))
        kill_all([daemon_process, *seen])
        daemon.wait(timeout=5)
