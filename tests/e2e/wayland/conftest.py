"""Fixtures of the Wayland end-to-end tests."""

import pytest

from lockhost import LockHost
from sway import Sway
from support import pam  # noqa: F401,E402 (a fixture; sway puts support on the path)


@pytest.fixture
def lockhost():
    """Starts lockhost compositors (`lockhost(outputs=..., spawn=...)`); each is stopped, with its
    clients, at the end of the test."""
    started = []

    def start(**kwargs):
        started.append(LockHost(**kwargs))
        return started[-1]

    yield start
    for host in started:
        host.stop()


@pytest.fixture
def sway():
    """A headless sway of its own (see sway.py), stopped with everything it started."""
    desktop = Sway()
    yield desktop
    desktop.stop()
