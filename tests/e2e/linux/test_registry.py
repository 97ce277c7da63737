"""The per-user registry file: read fresh, written back, and a failure to write it reported
on standard error without keeping the saver on screen."""

from support import (FORM_CAPTION, PASSWORD, PROMPT_CAPTION, read_registry, registry_text,
                     wait_until, write_registry)

SPEED_SECTION = "[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]"


def run_and_close(xserver, launch, pam=None):
    """A full-screen run closed by a key, and by the password when it asks (pam given)."""
    saver = launch("/s", env=pam and pam[0])
    xserver.wait_for_window(FORM_CAPTION)
    xserver.xdotool("key", "a")
    if pam:
        xserver.wait_for_window(PROMPT_CAPTION)
        xserver.xdotool("type", "--delay", "10", PASSWORD)
        xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0


def test_the_speed_is_written_back_in_the_regedit_format(xserver, launch, home):
    write_registry(home, registry_text(speed="0x3"))
    saver = launch("/s")
    xserver.wait_for_window(FORM_CAPTION)
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0
    text = read_registry(home)
    assert text.startswith("Windows Registry Editor Version 5.00\r\n")
    assert '[HKEY_CURRENT_USER\\Software\\Orvane\\Tobble screen saver\\ScreenSaver]\r\n"Speed"="3"\r\n' in text


def test_an_unwritable_registry_is_reported_and_the_saver_still_closes(xserver, launch, home,
                                                                       tmp_path):
    not_a_directory = tmp_path / "config-is-a-file"
    not_a_directory.write_text("")
    saver = launch("/s", env={"XDG_CONFIG_HOME": str(not_a_directory)})
    xserver.wait_for_window(FORM_CAPTION)
    failure = "tobble-screensaver: Failed to create key Software\\Orvane\\Tobble screen saver"
    # Reading the speed needs no writing: nothing to report until the speed is written back on
    # the close, which fails, is reported on standard error, and the saver closes.
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0
    assert saver.output().splitlines() == [failure]


# The stored speed survives what users and their tools do to the file.
def test_the_editors_own_utf16_export_is_read_and_its_speed_kept(xserver, launch, home):
    registry = home / "config" / "orvane" / "registry.reg"
    registry.write_bytes(registry_text(speed="7").encode("utf-16"))  # with its byte-order mark
    run_and_close(xserver, launch)
    assert f'{SPEED_SECTION}\r\n"Speed"="7"\r\n' in read_registry(home)
    assert not (registry.parent / "registry.reg.bak").exists()


def test_a_second_unusable_file_keeps_the_first_backup(xserver, launch, home, pam):
    registry = home / "config" / "orvane" / "registry.reg"
    for garbage in (b"first garbage\n", b"second garbage\n"):
        registry.write_bytes(garbage)
        # A password setting that cannot be read asks for the password.
        run_and_close(xserver, launch, pam)
    assert (registry.parent / "registry.reg.bak").read_bytes() == b"first garbage\n"
    assert (registry.parent / "registry.reg.bak.1").read_bytes() == b"second garbage\n"


def test_a_registry_kept_elsewhere_in_the_configuration_behind_a_link_is_read_and_written_there(
        xserver, launch, home):
    kept = home / "config" / "dotfiles" / "registry.reg"
    kept.parent.mkdir()
    kept.write_text(registry_text(speed="2"), newline="")
    registry = home / "config" / "orvane" / "registry.reg"
    registry.symlink_to(kept)
    write_before = kept.stat().st_mtime_ns
    run_and_close(xserver, launch)
    assert registry.is_symlink() and registry.resolve() == kept
    assert kept.stat().st_mtime_ns != write_before  # written back on the close, through the link
    with open(kept, newline="") as text:  # line ends as written
        assert f'{SPEED_SECTION}\r\n"Speed"="2"\r\n' in text.read()
