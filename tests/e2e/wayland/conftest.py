"""Fixtures of the Wayland end-to-end tests."""

import pytest

from lockhost import LockHost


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
