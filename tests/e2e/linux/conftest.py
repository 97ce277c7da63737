import os
import pwd
import tempfile
from pathlib import Path

import pytest

from sentinel import Sentinel
from support import BINARY, Saver, XServer, copy_binary, make_home, pam  # noqa: F401 (a fixture)


def pytest_collection_modifyitems(config, items):
    if not BINARY.exists():
        skip = pytest.mark.skip(reason=f"{BINARY} is not built")
        for item in items:
            item.add_marker(skip)


@pytest.fixture(scope="module")
def xserver():
    server = XServer(1024, 768)
    yield server
    server.stop()


@pytest.fixture
def home(tmp_path):
    return make_home(tmp_path / "home")


@pytest.fixture
def launch(xserver, home):
    """Starts the program; every run still going at the end of the test is killed."""
    runs = []

    def start(*args, binary=BINARY, env=None, home_dir=None, user=None):
        saver = Saver(xserver, home_dir or home, args, binary, env, user)
        runs.append(saver)
        return saver

    yield start
    for saver in runs:
        saver.kill()
    # The next test starts with the pointer away from anything it looks at.
    xserver.xdotool("mousemove", 0, 0)


@pytest.fixture
def own_home():
    """A home and a program folder that the program's user owns, for tests that take rights
    away from it. Root writes anywhere, so as root the program runs as nobody, who owns them."""
    user = "nobody" if os.geteuid() == 0 else None
    root = Path(tempfile.mkdtemp(prefix="tobble-e2e-"))
    home = make_home(root / "home")
    program_dir = root / "program"
    program_dir.mkdir()
    copy_binary(program_dir)
    if user:
        entry = pwd.getpwnam(user)
        for path in [root, *root.rglob("*")]:
            os.chown(path, entry.pw_uid, entry.pw_gid)
    yield home, program_dir, user
    for path in [root, *root.rglob("*")]:
        if path.is_dir():
            path.chmod(0o755)
    for path in sorted(root.rglob("*"), reverse=True):
        path.unlink() if path.is_file() or path.is_symlink() else path.rmdir()
    root.rmdir()


@pytest.fixture
def sentinel(xserver):
    """A loud window with a key logger under whatever the test starts (see sentinel.py)."""
    watcher = Sentinel(xserver)
    yield watcher
    watcher.close()
