"""Every start records the program in the shared register Orvane.ini, once the saver is on
screen; when that cannot be written, the status file beside the executable says so and the
saver runs all the same."""

import os
import pwd
import re
import stat
import tempfile
from pathlib import Path

import pytest

from support import (BINARY, FORM_CAPTION, copy_binary, make_home, registry_text, wait_until,
                     write_registry)


def sections(text):
    return [line.strip()[1:-1] for line in text.splitlines() if line.strip().startswith("[")]


def wait_for_text(path, needle, timeout=10):
    """The file's text once it holds `needle`: the start is recorded after the first frame."""
    return wait_until(lambda: path.exists() and needle in path.read_text() and path.read_text(),
                      timeout, f"{needle!r} in {path.name}")


def test_a_start_records_the_program_in_the_register(xserver, launch, home):
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    path = home / "windows" / "Orvane.ini"
    # Shared with every user of the machine: made so after the last key.
    wait_until(lambda: path.exists() and stat.S_IMODE(path.stat().st_mode) == 0o666, 10,
               "the register shared")
    register = path.read_text()
    assert sections(register) == ["HiddenSoftware", "Software.Tobble screen saver", "AllSoftware"]
    keys = dict(line.split("=", 1) for line in register.splitlines() if "=" in line)
    assert keys["Version"] == "1.2.1"
    # The executable's own path, found component by component through directory searches.
    assert keys["FilePath"] == str(BINARY.resolve())
    # The date and the time in the locale's formats (C: 12/31/26 23:59:59).
    assert re.fullmatch(r"\d\d/\d\d/\d\d \d\d:\d\d:\d\d", keys["LastRun"])
    assert saver.alive()


def test_a_register_that_is_a_symbolic_link_is_not_followed(xserver, launch, home, tmp_path):
    victim = tmp_path / "someone-elses-file"
    victim.write_text("keep me\n")
    victim.chmod(0o600)
    (home / "windows" / "Orvane.ini").symlink_to(victim)
    status_dir = tmp_path / "program"
    status_dir.mkdir()
    saver = launch("/s", binary=copy_binary(status_dir))
    xserver.wait_for_window(FORM_CAPTION)
    wait_for_text(status_dir / "tobble-screensaver.ov", "Unable to write to Orvane.ini")
    assert saver.alive()
    # Input comes after the recording: once the saver has ended, every step of it is done.
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0
    assert victim.read_text() == "keep me\n"
    assert stat.S_IMODE(victim.stat().st_mode) == 0o600


@pytest.fixture
def unwritable_windows_dir():
    """A home whose Windows directory the program cannot write. Root writes anywhere, so as
    root the program runs as nobody."""
    user = "nobody" if os.geteuid() == 0 else None
    root = Path(tempfile.mkdtemp(prefix="tobble-e2e-"))
    home = make_home(root / "home")
    program_dir = root / "program"
    program_dir.mkdir()
    if user:
        entry = pwd.getpwnam(user)
        for path in [root, *root.rglob("*")]:
            os.chown(path, entry.pw_uid, entry.pw_gid)
    (home / "windows").chmod(0o555)
    yield home, program_dir, user
    (home / "windows").chmod(0o755)
    for path in sorted(root.rglob("*"), reverse=True):
        path.unlink() if path.is_file() else path.rmdir()
    root.rmdir()


def test_an_unwritable_register_is_noted_in_the_status_file(xserver, launch,
                                                           unwritable_windows_dir):
    home, program_dir, user = unwritable_windows_dir
    write_registry(home, registry_text(speed=-1))
    binary = copy_binary(program_dir)
    if user:
        os.chown(binary, pwd.getpwnam(user).pw_uid, pwd.getpwnam(user).pw_gid)
    saver = launch("/s", binary=binary, home_dir=home, user=user)
    xserver.wait_for_window(FORM_CAPTION)
    status = wait_for_text(program_dir / "tobble-screensaver.ov",
                           "Description=Unable to write to Orvane.ini")
    assert "Flag=0" in status
    assert not (home / "windows" / "Orvane.ini").exists()
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0
