"""Everything the lock needs is in the program and in memory before the screen is covered:
whatever happens to the dialogs' module on disk while the screen is locked leaves the lock as
it was, a lock that PAM cannot serve or that an X window cannot hold (under a Wayland session)
never starts, and a mode that shows dialogs refuses a
module of another build before it shows anything."""

import os

import pytest

from support import (BINARY, FORM_CAPTION, PAM_AVAILABLE, PROMPT_CAPTION, MapWatch,
                     another_build, answer_prompt, copy_binary, registry_text,
                     start_locked_saver, wrong_then_right_password, write_registry)

pytestmark = pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")

MODULE = BINARY.name + "-gtk.so"
# A shared object that is no module of ours.
OTHER_LIBRARY = next(p for p in ("/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/libz.so.1",
                                 "/lib/aarch64-linux-gnu/libz.so.1") if os.path.exists(p))


def replace_by_rename(module, data):
    """As an upgrade does: a new file renamed over the old one."""
    fresh = module.with_name(module.name + ".new")
    fresh.write_bytes(data)
    os.rename(fresh, module)


def overwrite_in_place(module, data):
    with open(module, "r+b") as file:
        file.write(data)
        file.truncate()


TAMPERING = {
    "missing": lambda m: m.unlink(),
    "garbage renamed over it": lambda m: replace_by_rename(m, os.urandom(m.stat().st_size)),
    "another library renamed over it": lambda m: replace_by_rename(m, open(OTHER_LIBRARY, "rb").read()),
    "another build's module renamed over it": lambda m: replace_by_rename(m, another_build(m.read_bytes())),
    "truncated in place": lambda m: os.truncate(m, 4096),  # its first page left
    "overwritten in place": lambda m: overwrite_in_place(m, os.urandom(m.stat().st_size)),
}


@pytest.mark.parametrize("after_a_prompt", [False, True], ids=["before the first key",
                                                                "after a prompt"])
@pytest.mark.parametrize("tampering", TAMPERING)
def test_the_lock_holds_whatever_happens_to_the_module(xserver, sentinel, launch, home, pam,
                                                        tmp_path, tampering, after_a_prompt):
    saver = start_locked_saver(xserver, launch, home, pam, binary=copy_binary(tmp_path))
    sentinel.arm()
    if after_a_prompt:
        answer_prompt(xserver, "wr0ng", saver)
        xserver.wait_until_gone(PROMPT_CAPTION)
    TAMPERING[tampering](tmp_path / MODULE)
    wrong_then_right_password(xserver, sentinel, saver)


def test_a_lock_that_pam_cannot_serve_never_starts(xserver, launch, home, pam, tmp_path):
    env, _ = pam
    # No service of that name and no fallback: PAM cannot even start.
    services = tmp_path / "no-services"
    services.mkdir()
    write_registry(home, registry_text(speed=-1, use_password=1))
    watch = MapWatch(xserver)
    saver = launch("/s", env={**env, "PAM_WRAPPER_SERVICE_DIR": str(services)})
    assert saver.wait_exit(timeout=10) != 0
    assert watch.mapped() == []
    assert "cannot be locked" in saver.output() and "PAM" in saver.output()


def test_a_dialog_mode_refuses_another_builds_module_before_showing_anything(xserver, launch,
                                                                             tmp_path):
    program = copy_binary(tmp_path)
    module = tmp_path / MODULE
    module.write_bytes(another_build(module.read_bytes()))
    watch = MapWatch(xserver)
    run = launch("/c", binary=program)
    assert run.wait_exit(timeout=10) != 0
    assert watch.mapped() == []
    assert "another build" in run.output() and str(module) in run.output()


# The X11 driver under a Wayland session: where the session names no compositor to reach, or
# where the X11 driver is forced although it names one.
WAYLAND_SESSIONS = {
    "a Wayland session type": {"XDG_SESSION_TYPE": "wayland"},
    "a Wayland display, X11 forced": {"WAYLAND_DISPLAY": "wayland-0", "TOBBLE_DRIVER": "x11"},
}


@pytest.mark.parametrize("session", WAYLAND_SESSIONS.values(), ids=WAYLAND_SESSIONS.keys())
def test_no_pretend_lock_under_a_wayland_session(xserver, launch, home, pam, session):
    write_registry(home, registry_text(speed=-1, use_password=1))
    watch = MapWatch(xserver)
    saver = launch("/s", env={**pam[0], **session})
    assert saver.wait_exit(timeout=10) != 0
    assert watch.mapped() == []
    assert "Wayland session" in saver.output() and "not locked" in saver.output()
    assert "desktop's own lock" in saver.output()


def test_without_the_password_the_saver_runs_under_a_wayland_session(xserver, launch, home):
    write_registry(home, registry_text(speed=-1, use_password=0))
    saver = launch("/s", env=WAYLAND_SESSIONS["a Wayland session type"])
    xserver.wait_for_window(FORM_CAPTION)
    xserver.xdotool("key", "x")
    assert saver.wait_exit(timeout=10) == 0, saver.output()
