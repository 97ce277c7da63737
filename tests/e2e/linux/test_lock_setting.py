"""The lock's password decision: made once as the lock starts, from a settings file that may be in
any form the registry editor writes, and never lowered by what happens to that file while the
screen is locked. Nothing the settings file's lock does holds up the start or the end."""

import fcntl
import getpass
import os

import pytest

from support import (BINARY, FORM_CAPTION, PAM_AVAILABLE, PASSWORD, ask_to_close,
                     pam_config, read_registry, registry_text, wait_until,
                     wrong_then_right_password)

SIZE_BOUND = 4 << 20  # what the program reads of a registry file at most

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")


def registry_path(home):
    return home / "config" / "orvane" / "registry.reg"


def password_on(encoding="utf-8"):
    """The settings of a user whose saver locks, in one of the forms the registry editor writes:
    "utf-16" is its export (little-endian with a byte-order mark), "regedit4" its older ANSI
    export in Windows-1252."""
    text = registry_text(speed=-1, use_password=1)
    if encoding == "regedit4":
        text = text.replace("Windows Registry Editor Version 5.00", "REGEDIT4")
        # A name outside ASCII, as the ANSI export writes it.
        return (text + '\r\n"Caf\u00e9 \u2013 \u20ac"="\u201cx\u201d"\r\n').encode("cp1252")
    return text.encode(encoding)


@pytest.fixture
def lock_user(own_home):
    """A home the program's user owns (root reads every file, so as root the program runs as
    nobody), with a PAM configuration in which that user's password is PASSWORD."""
    home, program_dir, user = own_home
    env, _ = pam_config(home, user or getpass.getuser())
    return home, program_dir, user, env


def start_saver(xserver, launch, lock_user, settings):
    home, program_dir, user, env = lock_user
    registry_path(home).write_bytes(settings)
    saver = launch("/s", binary=program_dir / BINARY.name, home_dir=home, user=user, env=env)
    xserver.wait_for_window(FORM_CAPTION)
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden")
    return saver


def write_as_file(content):
    def tamper(path):
        # Replaced in one rename, as an editor or a dotfile manager does.
        new = path.with_name("incoming.reg")
        new.write_bytes(content)
        new.chmod(0o644)
        new.replace(path)
    return tamper


def repeated_section(path):
    write_as_file(("Windows Registry Editor Version 5.00\r\n\r\n"
                   "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                   '"ScreenSaveUsePassword"=dword:00000000\r\n\r\n'
                   "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
                   '"ScreenSaveUsePassword"=dword:00000001\r\n').encode())(path)


def dangling_link(path):
    path.unlink()
    path.symlink_to(path.parent / "volume-that-went-away" / "registry.reg")
    owner = path.parent.stat()  # the user's own link
    os.lchown(path, owner.st_uid, owner.st_gid)


TAMPERINGS = {
    "removed": lambda path: path.unlink(),
    "past the size bound": write_as_file(password_on() + b";" * SIZE_BOUND),
    "garbage": write_as_file(b"\x7fELF\x02\x01\x01garbage\xff\xfe"),
    "mode 000": lambda path: path.chmod(0),
    "a dangling link": dangling_link,
    "a section repeated with 0 then 1": repeated_section,
    "the older ANSI export": write_as_file(password_on("regedit4")),
    "UTF-16LE without a byte-order mark": write_as_file(password_on("utf-16-le")),
    "UTF-16BE": write_as_file(password_on("utf-16-be")),
    "UTF-16BE with a byte-order mark": write_as_file(b"\xfe\xff" + password_on("utf-16-be")),
}


@pytest.mark.parametrize("tamper", TAMPERINGS.values(), ids=TAMPERINGS.keys())
def test_what_happens_to_the_settings_under_a_running_lock_never_opens_it(
        xserver, launch, lock_user, sentinel, tamper):
    saver = start_saver(xserver, launch, lock_user, password_on())
    sentinel.arm()
    tamper(registry_path(lock_user[0]))
    wrong_then_right_password(xserver, sentinel, saver)


STARTS = {
    "the editor's export": password_on("utf-16"),
    "the older ANSI export": password_on("regedit4"),
    "UTF-16LE without a byte-order mark": password_on("utf-16-le"),
    "UTF-16BE": password_on("utf-16-be"),
    "a section repeated with 0 then 1": (
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
        '"ScreenSaveUsePassword"=dword:00000000\r\n\r\n'
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
        '"ScreenSaveUsePassword"=dword:00000001\r\n').encode(),
    # What cannot be read asks: the user's own password still opens the lock.
    "garbage": b"\x7fELF\x02\x01\x01garbage\xff\xfe",
    "past the size bound": password_on() + b";" * SIZE_BOUND,
}


@pytest.mark.parametrize("settings", STARTS.values(), ids=STARTS.keys())
def test_the_password_on_at_the_start_in_any_form_or_a_setting_that_cannot_be_read_locks(
        xserver, launch, lock_user, sentinel, settings):
    saver = start_saver(xserver, launch, lock_user, settings)
    sentinel.arm()
    wrong_then_right_password(xserver, sentinel, saver)


def test_a_settings_lock_someone_keeps_holds_up_neither_the_start_nor_the_end(
        xserver, launch, home):
    # Another program in the middle of writing the file holds its lock, as ours do: an
    # exclusive flock on "registry.reg.lock". The program's key is not there yet.
    lock = open(registry_path(home).with_name("registry.reg.lock"), "w")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        saver = launch("/s")
        xserver.wait_for_window(FORM_CAPTION, timeout=3)
        xserver.xdotool("key", "a")
        # The speed cannot be written; the saver says so and ends all the same.
        assert saver.wait_exit(timeout=3) == 0
        assert "Failed to set data for 'Speed'" in saver.output()
        assert not registry_path(home).exists()
    finally:
        lock.close()


def test_a_link_to_a_file_outside_the_configuration_tree_is_never_replaced(
        xserver, launch, home, pam, tmp_path):
    # Stands for a system file (root's own, when root runs the test) that a link planted in the
    # configuration tree points to.
    system_file = tmp_path / "etc" / "system.conf"
    system_file.parent.mkdir()
    system_file.write_text(registry_text(speed="2"), newline="")
    before = system_file.read_bytes(), system_file.stat()
    registry_path(home).symlink_to(system_file)
    saver = launch("/s", env=pam[0])
    xserver.wait_for_window(FORM_CAPTION)
    # Settings that are not read count as asking for the password.
    ask_to_close(xserver, saver)
    xserver.xdotool("type", "--delay", "10", PASSWORD)
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0
    after = system_file.read_bytes(), system_file.stat()
    assert after[0] == before[0]
    assert (after[1].st_ino, after[1].st_mtime_ns) == (before[1].st_ino, before[1].st_mtime_ns)
    assert registry_path(home).readlink() == system_file
    assert read_registry(home) == registry_text(speed="2")
