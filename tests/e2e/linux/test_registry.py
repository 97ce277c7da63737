"""The per-user registry file: read fresh, written back, and a failure to write it reported
on standard error without keeping the saver on screen."""

from support import FORM_CAPTION, read_registry, registry_text, wait_until, write_registry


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
    # Reading the speed when the form is shown fails: one line on standard error.
    wait_until(lambda: saver.output().splitlines() == [failure], 5, "the report of the failure")
    # Writing it back on the close fails too: reported the same way, and the saver closes.
    xserver.xdotool("key", "a")
    assert saver.wait_exit(timeout=5) == 0
    assert saver.output().splitlines() == [failure] * 2
