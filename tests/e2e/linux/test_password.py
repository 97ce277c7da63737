"""The password over the running saver (the program's own prompt) and the change-password mode
(a dialog), against the real PAM library with a test module (pam_wrapper and pam_matrix) behind
the service "tobble-screensaver"."""

import contextlib
import getpass

import pytest

from support import (FORM_CAPTION, OTHER_PROGRAM, PAM_AVAILABLE, PASSWORD, PROMPT_CAPTION,
                     ask_to_close, on_top, read_registry, start_locked_saver,
                     wait_until)

WRONG = "wr0ng-guess"
NEW_PASSWORD = "n3w-batt3ry"

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")


def assert_password_never_shown(saver, home, *passwords):
    files = [saver.output(), read_registry(home)]
    files += [p.read_text(errors="replace") for p in (home / "windows").glob("*")]
    for text in files:
        for password in passwords:
            assert password not in text


@pytest.mark.parametrize("answer", ["wrong password", "cancel"])
def test_a_refused_password_keeps_the_saver_up_with_the_cursor_hidden(xserver, sentinel, launch,
                                                                      home, pam, answer):
    saver = start_locked_saver(xserver, launch, home, pam)
    sentinel.arm()
    ask_to_close(xserver)
    if answer == "cancel":
        xserver.xdotool("key", "Escape")
    else:
        xserver.xdotool("type", "--delay", "10", WRONG)
        xserver.xdotool("key", "Return")
    xserver.wait_until_gone(PROMPT_CAPTION)
    wait_until(xserver.cursor_blank, 5, "the cursor to be hidden again")
    assert saver.alive()
    assert xserver.mapped_window(FORM_CAPTION)
    # The next input asks again; now the right password closes the saver.
    ask_to_close(xserver)
    xserver.xdotool("type", "--delay", "10", PASSWORD)
    sentinel.assert_held()
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0
    assert_password_never_shown(saver, home, PASSWORD, WRONG)


@pytest.mark.parametrize("setting", [1, "1"], ids=["dword", "text value"])
def test_the_right_password_closes_the_saver(xserver, launch, home, pam, setting):
    saver = start_locked_saver(xserver, launch, home, pam, setting)
    ask_to_close(xserver)
    xserver.xdotool("type", "--delay", "10", PASSWORD)
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0
    assert_password_never_shown(saver, home, PASSWORD)


def test_the_saver_comes_back_over_a_window_another_program_maps(xserver, launch, home, pam):
    saver = start_locked_saver(xserver, launch, home, pam)
    ask_to_close(xserver)
    # While our prompt is up it stays over the other window.
    other = xserver.plain_window(0, 0, *xserver.size, OTHER_PROGRAM)
    wait_until(lambda: on_top(xserver) == PROMPT_CAPTION, 5, "the prompt over the other window")
    xserver.xdotool("key", "Escape")
    xserver.wait_until_gone(PROMPT_CAPTION)
    wait_until(lambda: on_top(xserver) == FORM_CAPTION, 5, "the saver over the other window")
    # Without a prompt up, the saver keeps watching its place on top.
    other.unmap()
    other.map()
    xserver.x.sync()
    wait_until(lambda: on_top(xserver) == FORM_CAPTION, 5, "the saver on top again")
    assert saver.alive()


@contextlib.contextmanager
def keys_for(xserver, characters):
    """The characters on spare keys of the keyboard, as a layout of their language has them. A
    typing tool would otherwise bind each one to a spare key just for its key press and take it
    back at once, before a busy client has read the key."""
    first = xserver.x.display.info.min_keycode
    mapping = xserver.x.get_keyboard_mapping(first, xserver.x.display.info.max_keycode - first + 1)
    # Not the lowest key code, which the typing tool does not use.
    spare = [first + i for i, syms in enumerate(mapping) if i > 0 and not any(syms)]
    bound = sorted(set(characters) - {c for c in characters if c.isascii()})
    for keycode, character in zip(spare, bound):
        keysym = ord(character) if ord(character) < 0x100 else 0x1000000 + ord(character)
        xserver.x.change_keyboard_mapping(keycode, [(keysym, keysym)])
    xserver.x.sync()
    try:
        yield
    finally:
        for keycode in spare[:len(bound)]:
            xserver.x.change_keyboard_mapping(keycode, [(0, 0)])
        xserver.x.sync()


@pytest.mark.parametrize("password", [PASSWORD, "pässwörd"], ids=["ascii", "non-ascii"])
def test_keys_typed_before_the_prompt_shows_are_its_answer(xserver, sentinel, launch, home, pam,
                                                           password):
    """A fast burst: the key that wakes the saver, the password and Return, all sent before the
    prompt can be on screen. Only the first key is no part of the answer."""
    env, passdb = pam
    passdb.write_text(f"{getpass.getuser()}:{password}:tobble-screensaver\n", encoding="utf-8")
    saver = start_locked_saver(xserver, launch, home, pam)
    sentinel.arm()
    # The keys stay bound until the program has read them all.
    with keys_for(xserver, password):
        xserver.xdotool("type", "--delay", "0", "x" + password)
        xserver.wait_for_window(PROMPT_CAPTION)
        sentinel.assert_held(at_least_shots=1)  # the burst is over in a moment
        xserver.xdotool("key", "Return")
        assert saver.wait_exit(timeout=10) == 0


@pytest.mark.parametrize("attack", ["windowunmap", "windowclose", "close box"])
def test_the_prompt_stands_up_to_other_clients(xserver, sentinel, launch, home, pam, attack):
    """Another client unmaps the prompt, destroys it or asks it to close: it is back (or never
    went), and the keys still go to it."""
    saver = start_locked_saver(xserver, launch, home, pam)
    sentinel.arm()
    prompt = ask_to_close(xserver)
    if attack == "close box":
        xserver.send_close_box(prompt)
    else:
        xserver.xdotool(attack, prompt.id)
    xserver.x.sync()
    wait_until(lambda: xserver.mapped_window(PROMPT_CAPTION), 5, "the prompt on screen again")
    wait_until(lambda: on_top(xserver) == PROMPT_CAPTION, 5, "the prompt on top")
    assert saver.alive(), saver.output()
    xserver.xdotool("type", "--delay", "10", PASSWORD)
    sentinel.assert_held()
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=10) == 0


def test_a_long_answer_is_cut_to_what_pam_takes(xserver, launch, home, pam):
    env, passdb = pam
    # PAM takes answers of up to 511 bytes; typing on past that changes nothing, and a long
    # run of keys is handled as it comes.
    longest = "a" * 511
    passdb.write_text(f"{getpass.getuser()}:{longest}:tobble-screensaver\n")
    saver = start_locked_saver(xserver, launch, home, pam)
    ask_to_close(xserver)
    xserver.xdotool("type", "--delay", "0", "a" * 2000)
    xserver.xdotool("key", "Return")
    assert saver.wait_exit(timeout=30) == 0


def test_the_password_setting_off_closes_without_asking(xserver, launch, home, pam):
    saver = start_locked_saver(xserver, launch, home, pam, setting=0)
    xserver.xdotool("key", "x")
    assert saver.wait_exit(timeout=5) == 0


def test_the_password_mode_changes_the_password_through_pam(xserver, launch, home, pam):
    env, passdb = pam
    changer = launch("/a", env=env)
    dialog = xserver.wait_for_window("Change the screen saver password")
    x, y = xserver.origin(dialog)
    xserver.xdotool("mousemove", x + 20, y + 20)  # the keyboard follows the pointer here
    # PAM asks for the old password, the new one and the new one again, then the dialog says
    # how it went. Typing ahead is fine: each answer waits in the queue for its question.
    for answer in (PASSWORD, NEW_PASSWORD, NEW_PASSWORD):
        xserver.xdotool("type", "--delay", "10", answer)
        xserver.xdotool("key", "Return")
    wait_until(lambda: NEW_PASSWORD in passdb.read_text(), 10, "the new password to be stored")
    xserver.xdotool("key", "Return")
    assert changer.wait_exit(timeout=10) == 0
    assert_password_never_shown(changer, home, PASSWORD, NEW_PASSWORD)
