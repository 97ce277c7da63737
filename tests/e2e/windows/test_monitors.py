"""Two monitors under Wine: the full-screen saver on the primary one, a black cover on the other,
and the pointer on the cover ending the saver.

The virtual X server is one wide screen split into two RandR monitors. Wine lists those only
through Xinerama (which the X server fills from RandR's monitors), so its X11 driver is told to
leave RandR aside for this suite, and is set back afterwards. Wine does not follow monitors that
change while it runs there, so a display change is left to the unit tests.
"""

import os
import subprocess

import pytest

from conftest import SAVER_CAPTION, Screen, Xvfb, wait_for

WIDE = (2304, 1024)
PRIMARY = (0, 0, 1280, 1024)
RIGHT = (1280, 0, 1024, 768)
X11_DRIVER_KEY = r"HKCU\Software\Wine\X11 Driver"
DESKTOP = "#3a6ea5"
WS_EX_TOPMOST, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE = 0x8, 0x80, 0x08000000


def run_wine(settings, display, *args):
    loader = os.environ["TOBBLE_WINE_LOADER"]
    env = {**os.environ, "WINEPREFIX": str(settings.prefix), "WINEDEBUG": "-all",
           "WINEDLLOVERRIDES": "mscoree,mshtml=", "DISPLAY": display}
    subprocess.run([loader, *args], env=env, stdout=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=300)


@pytest.fixture(scope="session")
def screen(settings):
    """Replaces the session's screen (pytest runs this file alone): two monitors side by side."""
    xvfb = Xvfb(*WIDE)
    display = xvfb.name
    server = {**os.environ, "WINEPREFIX": str(settings.prefix)}
    try:
        for name, geometry, output in (("LEFT", "1280/338x1024/270+0+0", "screen"),
                                       ("RIGHT", "1024/270x768/203+1280+0", "none")):
            subprocess.run(["xrandr", "--display", display, "--setmonitor", name, geometry, output],
                           check=True, stdout=subprocess.DEVNULL, timeout=30)
        # A desktop colour of its own, so that a black monitor is a covered one.
        subprocess.run(["xsetroot", "-display", display, "-solid", DESKTOP], check=True,
                       timeout=30)
        subprocess.run(["wineserver", "-k"], env=server, stderr=subprocess.DEVNULL, check=False)
        run_wine(settings, display, "reg", "add", X11_DRIVER_KEY, "/v", "UseXRandR", "/d", "N",
                 "/f")
        yield Screen(display, settings.output)
    finally:
        subprocess.run(["wineserver", "-k"], env=server, stderr=subprocess.DEVNULL, check=False)
        run_wine(settings, display, "reg", "delete", X11_DRIVER_KEY, "/v", "UseXRandR", "/f")
        xvfb.stop()


def black(image):
    return image.getextrema() == ((0, 0), (0, 0), (0, 0))


def desktop(image):
    return image.getcolors() == [(image.width * image.height, (0x3a, 0x6e, 0xa5))]


def covers(wine):
    """(rect, visible, extended style) of each cover window."""
    found = []
    for line in wine.probe("windows", "TobbleCover").splitlines():
        fields = dict(part.split("=", 1) for part in line.split() if "=" in part)
        rect = line.split("rect=")[1].split(" exstyle=")[0]
        found.append((tuple(int(v) for v in rect.split()), fields["visible"],
                      int(fields["exstyle"], 16)))
    return found


def test_the_other_monitor_is_covered_and_its_pointer_ends_the_saver(saver, wine, screen):
    monitors = [tuple(int(v) for v in line.split("=")[1].split())
                for line in wine.probe("monitors").splitlines()]
    assert monitors == [PRIMARY, RIGHT]
    assert desktop(screen.grab(*RIGHT))

    screen.move_pointer(1600, 300)
    process = saver.start("/s")
    form = saver.wait_window(ready=lambda w: w.fields["visible"] == "1")
    assert form.rect() == PRIMARY
    (rect, visible, exstyle), = wait_for(lambda: covers(wine), 60, "the cover window")
    assert (rect, visible) == (RIGHT, "1")
    assert exstyle & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE) == \
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE
    wait_for(lambda: black(screen.grab(*RIGHT)), 30, "the right monitor black")
    saver.screen.save(screen.grab(0, 0, *WIDE), "two-monitors.png")
    assert saver.window(SAVER_CAPTION).fields["visible"] == "1"

    # Only the cover is there to see these moves: more than 5 pixels from the first one seen.
    screen.move_pointer(1620, 300)
    screen.move_pointer(1640, 320)
    assert process.wait(timeout=60) == 0
    assert covers(wine) == []
    assert desktop(screen.grab(*RIGHT))
