"""Every start records the program in the shared register Orvane.ini, once the saver is on
screen; when that cannot be written, the status file beside the executable says so and the
saver runs all the same."""

import fcntl
import re
import stat

import pytest

from support import BINARY, FORM_CAPTION, copy_binary, registry_text, wait_until, write_registry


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
def unwritable_windows_dir(own_home):
    home, program_dir, user = own_home
    (home / "windows").chmod(0o555)
    yield home, program_dir, user
    (home / "windows").chmod(0o755)


def test_an_unwritable_register_is_noted_in_the_status_file(xserver, launch,
                                                           unwritable_windows_dir):
    home, program_dir, user = unwritable_windows_dir
    write_registry(home, registry_text(speed=-1))
    saver = launch("/s", binary=program_dir / BINARY.name, home_dir=home, user=user)
    xserver.wait_for_window(FORM_CAPTION)
    status = wait_for_text(program_dir / "tobble-screensaver.ov",
                           "Description=Unable to write to Orvane.ini")
    assert "Flag=0" in status
    assert not (home / "windows" / "Orvane.ini").exists()
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0


# What another user can do to the shared register must not delay the saver's window, nor its
# lock; the register is then simply not written, and the status file says so.
def test_a_huge_register_does_not_delay_the_saver(xserver, launch, home, tmp_path):
    register = home / "windows" / "Orvane.ini"
    with open(register, "wb") as huge:  # 400 MB appended to it, without the disk space
        huge.write(b"[AllSoftware]\r\n")
        huge.truncate(400 << 20)
    register.chmod(0o666)
    program_dir = tmp_path / "program"
    program_dir.mkdir()
    saver = launch("/s", binary=copy_binary(program_dir))
    xserver.wait_for_window(FORM_CAPTION, timeout=3)
    status = program_dir / "tobble-screensaver.ov"
    wait_until(lambda: status.exists() and "Unable to write to Orvane.ini" in status.read_text(),
               5, "the failure in the status file")
    assert register.stat().st_size == 400 << 20
    assert saver.alive()


def test_a_lock_held_on_the_register_does_not_delay_the_saver(xserver, launch, home, tmp_path):
    register = home / "windows" / "Orvane.ini"
    register.write_text("[AllSoftware]\r\n")
    program_dir = tmp_path / "program"
    program_dir.mkdir()
    with open(register) as holder:
        fcntl.flock(holder, fcntl.LOCK_EX)
        saver = launch("/s", binary=copy_binary(program_dir))
        xserver.wait_for_window(FORM_CAPTION, timeout=2)
        status = program_dir / "tobble-screensaver.ov"
        wait_until(lambda: status.exists() and "Unable to write to Orvane.ini" in status.read_text(),
                   2, "the failure in the status file")
    assert saver.alive()


def test_the_register_is_opened_to_all_users_only_when_this_program_made_it(xserver, launch,
                                                                              home):
    register = home / "windows" / "Orvane.ini"
    register.write_text("[AllSoftware]\r\n")
    register.chmod(0o444)  # its owner's choice
    launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(lambda: "LastRun=" in register.read_text(), 5, "the start in the register")
    assert stat.S_IMODE(register.stat().st_mode) == 0o444


def test_starts_killed_while_they_write_the_register_leave_nothing_behind(xserver, launch, home):
    windows = home / "windows"
    register = windows / "Orvane.ini"

    def start_and_wait_for_the_register():
        before = register.stat().st_mtime_ns if register.exists() else 0
        saver = launch("/s")
        wait_until(lambda: register.exists() and register.stat().st_mtime_ns != before, 30,
                   "the register being written", interval=0.003)
        return saver

    def leftovers():
        return [p.name for p in windows.iterdir() if p.name != "Orvane.ini"]

    # Killed as soon as the register writes are seen to have begun: somewhere among its twelve
    # writes, wherever the polling happens to notice the first.
    for _ in range(40):
        start_and_wait_for_the_register().kill()
    # What a killed start may have left, the next start clears away.
    saver = start_and_wait_for_the_register()
    wait_until(lambda: not leftovers(), 5, "no temporary copies of the register")
    assert saver.alive()
