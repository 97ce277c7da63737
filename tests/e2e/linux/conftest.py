import pytest

from support import BINARY, Saver, XServer, make_home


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
