"""The setup program, TobbleScreenSaverSetup.exe, run silently as an administrator's script
would: what it installs where, the active screen saver, the Add/Remove Programs entry, and what
its uninstaller removes and keeps.

The setup is a 32-bit program. Where Wine runs no 32-bit programs, the 64-bit prefix is set up
with a 64-bit build of the same script (see CMakeLists.txt), and the step that only a 32-bit
setup on 64-bit Windows takes, turning the system folder's redirection off, goes untried.

Wine's server is not kept running here (as the other suites keep it): an uninstaller returns
before it has done its work, and `wineserver -w` is how to know that Wine has gone quiet.
"""

import os
import pathlib
import re
import shutil
import subprocess
import time

import pytest

from conftest import SAVER_CAPTION, SCR_NAME, SCREEN, Wine, wait_for

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
UNINSTALL_ROOT = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
UNINSTALL_KEY = UNINSTALL_ROOT + r"\TobbleScreenSaver"
WOW64_UNINSTALL_KEY = r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall" \
    r"\TobbleScreenSaver"
INSTALLED = "C:\\windows\\system32\\" + SCR_NAME
SPEED_KEY = r"HKCU\Software\Orvane\Tobble screen saver\ScreenSaver"
VALUE_LINE = re.compile(r"^ {4}(\S.*?) {4}(REG_\w+)(?: {4}(.*))?$")


def wine_runs_32bit_programs():
    """Whether this kernel runs 32-bit programs and Wine's 32-bit loader runs here."""
    wine_loader = pathlib.Path(__file__).resolve().parents[3] / "scripts" / "wine-loader"
    return subprocess.run([wine_loader, "win32"], capture_output=True,
                          check=False).returncode == 0


class Setup:
    """The prefix as the setup program finds and leaves it."""

    def __init__(self, wine, screen, installer):
        self.wine = wine
        self.screen = screen
        self.installer = installer
        self.system32 = wine.unix_path(INSTALLED).parent
        self.register = wine.unix_path(r"C:\windows\Orvane.ini")

    def run_installer(self):
        began = time.monotonic()
        done = self.wine.run(self.installer, "/S", timeout=300)
        assert done.returncode == 0, done.stdout
        return time.monotonic() - began

    def values(self, key):
        """{name: (type, data)} of a registry key, or None when there is no such key."""
        done = self.wine.run("reg", "query", key)
        if done.returncode != 0:
            return None
        found = {}
        for line in done.stdout.splitlines():
            match = VALUE_LINE.match(line)
            if match:
                found[match[1]] = (match[2], match[3] or "")
        return found

    def uninstall_folder(self):
        _, data = self.values(UNINSTALL_KEY)["InstallLocation"]
        return self.wine.unix_path(data)

    def wait_idle(self):
        subprocess.run(["wineserver", "-w"], env=self.wine.env, check=True, timeout=300)

    def clear(self):
        """Nothing of an earlier install, nor of the saver's own runs, is left."""
        for folder in ("system32", "syswow64"):
            (self.wine.drive_c / "windows" / folder / SCR_NAME).unlink(missing_ok=True)
        for key in (UNINSTALL_KEY, WOW64_UNINSTALL_KEY, r"HKCU\Software\Orvane"):
            self.wine.run("reg", "delete", key, "/f")
        for value in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            self.wine.run("reg", "delete", DESKTOP_KEY, "/v", value, "/f")
        for programs in ("Program Files", "Program Files (x86)"):
            shutil.rmtree(self.wine.drive_c / programs / "Orvane", ignore_errors=True)
        self.register.unlink(missing_ok=True)

    def run_saver(self):
        """Starts what the registry names as the screen saver, full screen, as Windows does;
        ends it with a key once it covers the screen."""
        _, path = self.values(DESKTOP_KEY)["SCRNSAVE.EXE"]
        process = self.wine.start(path, "/s")
        try:
            def covering():
                report = self.wine.probe("window", SAVER_CAPTION)
                return ("visible=1" in report
                        and f"rect=0 0 {SCREEN[0]} {SCREEN[1]}" in report)
            wait_for(covering, 60, "the installed saver full screen", interval=0.2)
            self.screen.keys("x")
            assert process.wait(timeout=60) == 0
        finally:
            if process.poll() is None:
                process.kill()

    def bare_wine_seconds(self):
        """How long a program that does nothing takes under Wine here, the floor of any run:
        the best of three, the first of which may have to start Wine's server."""
        def once():
            began = time.monotonic()
            self.wine.run("cmd", "/c", "exit")
            return time.monotonic() - began
        return min(once() for _ in range(3))


@pytest.fixture(scope="module")
def setup(settings, screen):
    installer = settings.installer
    if settings.arch == "win64" and not wine_runs_32bit_programs():
        installer = pathlib.Path(settings.installer_amd64)
        print(f"\nWine here runs no 32-bit programs: installing with {installer.name}")
    if not installer.exists():
        pytest.fail(f"{installer} is missing: make windows builds it")
    server = {**os.environ, "WINEPREFIX": str(settings.prefix)}
    subprocess.run(["wineserver", "-k"], env=server, stderr=subprocess.DEVNULL, check=False)
    return Setup(Wine(settings, screen.name), screen, installer)


@pytest.fixture
def clean(setup):
    setup.clear()
    # The clearing's own Wine programs, and anything the last test left running, are gone
    # before the setup starts: it is then the only program of the prefix.
    setup.wait_idle()
    yield setup
    setup.clear()
    setup.wait_idle()


def test_silent_install_makes_this_architectures_saver_the_active_one(clean, settings):
    setup = clean
    floor = setup.bare_wine_seconds()
    seconds = setup.run_installer()
    print(f"\nsilent install: {seconds:.2f} s, {seconds / floor:.1f} times a bare Wine program "
          f"({floor:.2f} s)")

    installed = setup.system32 / SCR_NAME
    assert installed.read_bytes() == settings.scr.read_bytes()
    assert not (setup.wine.drive_c / "windows" / "syswow64" / SCR_NAME).exists()
    desktop = setup.values(DESKTOP_KEY)
    assert desktop["SCRNSAVE.EXE"] == ("REG_SZ", INSTALLED)
    assert desktop["ScreenSaveActive"] == ("REG_SZ", "1")

    entry = setup.values(UNINSTALL_KEY)
    folder = setup.uninstall_folder()
    uninstaller = entry["UninstallString"][1].strip('"')
    assert {name: entry[name] for name in
            ("DisplayName", "DisplayVersion", "Publisher", "DisplayIcon", "QuietUninstallString",
             "NoModify", "NoRepair")} == {
        "DisplayName": ("REG_SZ", "Tobble screen saver"),
        "DisplayVersion": ("REG_SZ", "1.2.3.0"),
        "Publisher": ("REG_SZ", "Orvane"),
        "DisplayIcon": ("REG_SZ", INSTALLED + ",0"),
        "QuietUninstallString": ("REG_SZ", f'"{uninstaller}" /S'),
        "NoModify": ("REG_DWORD", "0x1"),
        "NoRepair": ("REG_DWORD", "0x1"),
    }
    assert setup.wine.unix_path(uninstaller).parent == folder
    assert setup.wine.unix_path(uninstaller).is_file()
    size_kb = int(entry["EstimatedSize"][1], 16)
    assert installed.stat().st_size / 1024 < size_kb < installed.stat().st_size / 1024 + 1024
    # The 64-bit view on 64-bit Windows, where a 32-bit installer would land by default.
    if settings.arch == "win64":
        assert setup.values(WOW64_UNINSTALL_KEY) is None

    # The same version record as the screen saver's; administrator rights asked for.
    def record(path):
        report = setup.wine.probe("version", path)
        return dict(line.split("=", 1) for line in report.splitlines())
    # Wine shows this machine's whole file system as drive Z:.
    scr, installer = record(INSTALLED), record("Z:" + str(setup.installer).replace("/", "\\"))
    fields = [k for k in scr if k.startswith("fixed-") or k[0].isupper()]
    assert {k: installer.get(k) for k in fields} == {k: scr[k] for k in fields}
    assert installer["manifest-execution-level"] == "requireAdministrator"

    setup.run_saver()


def test_a_second_install_over_the_first_leaves_one_entry(clean):
    setup = clean
    setup.run_installer()
    setup.run_installer()
    done = setup.wine.run("reg", "query", UNINSTALL_ROOT, "/s")
    names = [m[3] for m in map(VALUE_LINE.match, done.stdout.splitlines())
             if m and m[1] == "DisplayName"]
    assert names.count("Tobble screen saver") == 1


def test_silent_uninstall_removes_what_it_installed_and_keeps_the_shared_state(clean):
    setup = clean
    setup.run_installer()
    folder = setup.uninstall_folder()
    setup.run_saver()  # registers the start in Orvane.ini and stores the speed on closing
    register = setup.register.read_bytes()
    assert b"Tobble screen saver" in register
    speed = setup.values(SPEED_KEY)["Speed"]

    command = setup.values(UNINSTALL_KEY)["QuietUninstallString"][1]
    program, arguments = re.fullmatch(r'"([^"]+)"\s*(.*)', command).groups()
    floor = setup.bare_wine_seconds()
    began = time.monotonic()
    done = setup.wine.run(program, *arguments.split())
    assert done.returncode == 0
    # It returns at once and goes on from a copy of itself; its last step removes its folder.
    wait_for(lambda: not folder.exists(), 120, "the uninstaller's folder to go")
    seconds = time.monotonic() - began
    print(f"\nsilent uninstall: {seconds:.2f} s, {seconds / floor:.1f} times a bare Wine program "
          f"({floor:.2f} s)")
    setup.wait_idle()

    assert not (setup.system32 / SCR_NAME).exists()
    assert setup.values(UNINSTALL_KEY) is None
    assert "SCRNSAVE.EXE" not in setup.values(DESKTOP_KEY)
    assert not folder.parent.exists()  # the maker's folder held nothing else
    assert setup.register.read_bytes() == register
    assert setup.values(SPEED_KEY)["Speed"] == speed


def test_uninstall_leaves_a_screen_saver_chosen_since_alone(clean):
    setup = clean
    setup.run_installer()
    other = r"C:\windows\system32\Other.scr"
    setup.wine.reg_add(DESKTOP_KEY, "SCRNSAVE.EXE", other)
    uninstaller = setup.values(UNINSTALL_KEY)["UninstallString"][1].strip('"')
    assert setup.wine.run(uninstaller, "/S").returncode == 0
    setup.wait_idle()
    assert setup.values(UNINSTALL_KEY) is None
    assert setup.values(DESKTOP_KEY)["SCRNSAVE.EXE"] == ("REG_SZ", other)
