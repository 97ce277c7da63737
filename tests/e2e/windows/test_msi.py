"""The Windows Installer package of this build's architecture, TobbleScreenSaver-<arch>.msi,
driven with msiexec as an administrator's script would: silent install, a newer package over an
older one, repair, uninstall, and the refusals that keep a machine to one kind of setup.

Wine 8's msiexec does not carry out /f (it hands a package's path to the Installer as if it were
a product code, and has no code for a product code there), so the repair is asked for with the
properties that /f stands for, REINSTALL and REINSTALLMODE. Wine writes no launch condition's
message into the log of a silent install: the messages are read from the box that a basic-UI
install (/qb) shows instead. Exit statuses reach Linux as their lowest byte.
"""

import os
import pathlib
import re
import subprocess
import time

import pytest

from conftest import SCR_NAME, wait_for
# The NSIS setup this machine runs, and the fixture that clears the prefix around each test.
from test_installer import DESKTOP_KEY, UNINSTALL_KEY, VALUE_LINE, Setup, clean  # noqa: F401
from test_installer import setup as nsis_setup  # noqa: F401

PRODUCT = "Tobble screen saver"
UNINSTALL_ROOTS = [r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                   r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall"]
ERROR_INSTALL_FAILURE = 1603
ERROR_PRODUCT_VERSION = 1638
ROOT = pathlib.Path(__file__).resolve().parents[3]
ARCH = "x64" if os.environ.get("TOBBLE_WINE_ARCH") == "win64" else "x86"


def exit_status(code):
    """A Windows exit code as a Linux parent sees it."""
    return code & 0xFF


def windows_path(path):
    # Wine shows this machine's whole file system as drive Z:.
    return "Z:" + str(path).replace("/", "\\")


def product_code(uninstall_key):
    return uninstall_key.rsplit("\\", 1)[1]


class Packages(Setup):
    """The prefix as msiexec finds and leaves it."""

    def __init__(self, nsis_setup, tmp):
        super().__init__(nsis_setup.wine, nsis_setup.screen, nsis_setup.installer)
        # make windows builds them beside the NSIS setup.
        self.packages = nsis_setup.wine.settings.installer.parent
        self.tmp = tmp

    def package(self, arch=ARCH):
        path = self.packages / f"TobbleScreenSaver-{arch}.msi"
        if not path.exists():
            pytest.fail(f"{path} is missing: make windows builds it")
        return path

    def msiexec(self, action, target, *options, timeout=300):
        """msiexec's status for an action on a package (a path) or a product (its code); the
        run's log is kept in self.log."""
        self.log = self.tmp / "msiexec.log"
        self.log.unlink(missing_ok=True)
        if isinstance(target, pathlib.Path):
            target = windows_path(target)
        done = self.wine.run("msiexec", action, target, *options, "/l*v",
                             windows_path(self.log), timeout=timeout)
        self.wait_idle()
        return done.returncode

    def install(self, package=None, properties=()):
        began = time.monotonic()
        status = self.msiexec("/i", package or self.package(), *properties, "/qn")
        assert status == 0, self.log.read_text(errors="replace")[-3000:]
        return time.monotonic() - began

    def entries(self):
        """{registry key: {value name: data}} of every Add/Remove Programs entry of this
        product, in both registry views."""
        found = {}
        for root in UNINSTALL_ROOTS:
            values = None
            for line in self.wine.run("reg", "query", root, "/s").stdout.splitlines():
                if line.startswith("HKEY_"):
                    values = found.setdefault(line, {})
                elif (match := VALUE_LINE.match(line)) and values is not None:
                    values[match[1]] = match[3] or ""
        return {k: v for k, v in found.items() if v.get("DisplayName") == PRODUCT}

    def installed_files(self):
        return [p for folder in ("system32", "syswow64")
                if (p := self.wine.drive_c / "windows" / folder / SCR_NAME).exists()]

    def user_registry(self):
        """The whole of the current user's registry, as text."""
        export = self.tmp / "user.reg"
        assert self.wine.run("reg", "export", "HKCU", windows_path(export), "/y").returncode == 0
        self.wait_idle()
        return export.read_bytes().decode("utf-16")

    def uninstall_all(self):
        for key, entry in self.entries().items():
            if entry.get("WindowsInstaller") == "0x1":
                self.msiexec("/x", product_code(key), "/qn")

    def clear(self):
        self.uninstall_all()
        super().clear()

    def message_box(self, caption, start):
        """Starts a program that is to show a message box with that caption, reads the box's
        text, closes it and returns (the text, the program's status)."""
        process = self.wine.start(*start)
        try:
            box = wait_for(lambda: self.window_texts(caption), 120, f"the box '{caption}'",
                           interval=0.2)
            self.screen.keys("Return")
            return " ".join(box), process.wait(timeout=120)
        finally:
            if process.poll() is None:
                process.kill()
            self.wait_idle()

    def window_texts(self, caption):
        report = self.wine.probe("window", caption)
        if report.startswith("window=none"):
            return None
        return [m[1] for m in re.finditer(r"^child .* text=(.*?) style=", report, re.M)]


@pytest.fixture(scope="module")
def setup(nsis_setup, tmp_path_factory):
    """The prefix with this build's packages: test_installer's `clean` clears it around each
    test."""
    return Packages(nsis_setup, tmp_path_factory.mktemp("msi"))


def test_silent_install_and_uninstall_touch_the_machine_only(clean, settings):
    packages = clean
    package = packages.package()
    user_before = packages.user_registry()
    floor = packages.bare_wine_seconds()
    seconds = packages.install()
    print(f"\n{package.name}: {package.stat().st_size} bytes, the NSIS setup "
          f"{settings.installer.stat().st_size} bytes; silent install {seconds:.2f} s, "
          f"{seconds / floor:.1f} times a bare Wine program ({floor:.2f} s)")

    # The system folder of the machine's own architecture: C:\windows\system32 on either.
    installed = packages.system32 / SCR_NAME
    assert packages.installed_files() == [installed]
    assert installed.read_bytes() == settings.scr.read_bytes()
    entries = packages.entries()
    assert len(entries) == 1, entries
    [(key, entry)] = entries.items()
    # The package's own entry, by its product code, in the machine's own registry view.
    assert re.fullmatch(r"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion"
                        r"\\Uninstall\\\{[0-9A-F-]{36}\}", key), key
    assert {name: entry.get(name) for name in
            ("DisplayVersion", "Publisher", "WindowsInstaller")} == {
        "DisplayVersion": "1.2.3", "Publisher": "Orvane", "WindowsInstaller": "0x1"}
    assert packages.user_registry() == user_before

    began = time.monotonic()
    assert packages.msiexec("/x", product_code(key), "/qn") == 0
    seconds = time.monotonic() - began
    print(f"silent uninstall: {seconds:.2f} s")
    assert packages.installed_files() == []
    assert packages.entries() == {}
    assert packages.user_registry() == user_before


def test_a_newer_package_replaces_the_older_and_an_older_one_is_refused(clean, settings):
    packages = clean
    packages.install()
    [installed] = packages.entries().values()
    major, minor, patch = installed["DisplayVersion"].split(".")
    newer_version = f"{major}.{minor}.{int(patch) + 1}"
    newer = packages.tmp / "newer.msi"
    subprocess.run([ROOT / "scripts" / "build-msi", ARCH, settings.scr, newer, newer_version],
                   check=True, timeout=120)

    packages.install(newer)
    [entry] = packages.entries().values()
    assert entry["DisplayVersion"] == newer_version
    assert packages.installed_files() == [packages.system32 / SCR_NAME]

    status = packages.msiexec("/i", packages.package(), "/qn")
    assert status == exit_status(ERROR_INSTALL_FAILURE)
    [entry] = packages.entries().values()
    assert entry["DisplayVersion"] == newer_version


def test_repair_restores_a_deleted_saver(clean, settings):
    packages = clean
    packages.install()
    installed = packages.system32 / SCR_NAME
    installed.unlink()
    # What `msiexec /f` (its default flags, omus) asks the Installer for.
    packages.install(properties=("REINSTALL=ALL", "REINSTALLMODE=omus"))
    assert installed.read_bytes() == settings.scr.read_bytes()
    assert len(packages.entries()) == 1


NSIS_FOUND = "is installed by its setup program on this computer"
REFUSALS = [
    pytest.param("64", ARCH, NSIS_FOUND, id="nsis-entry-64-bit-view",
                 marks=pytest.mark.skipif(ARCH == "x86", reason="32-bit Windows has one view")),
    pytest.param("32", ARCH, NSIS_FOUND, id="nsis-entry-32-bit-view"),
    pytest.param(None, "x86", "This package is for 32-bit Windows. On 64-bit Windows, install "
                 "the 64-bit package, TobbleScreenSaver-x64.msi.", id="x86-package-on-x64",
                 marks=pytest.mark.skipif(ARCH == "x86", reason="needs 64-bit Windows")),
]


@pytest.mark.parametrize("nsis_view, arch, message", REFUSALS)
def test_the_package_refuses_and_installs_nothing(clean, nsis_view, arch, message):
    packages = clean
    if nsis_view:
        # What the NSIS setup leaves in the registry, in one view.
        done = packages.wine.run("reg", "add", UNINSTALL_KEY, "/v", "UninstallString", "/t",
                                 "REG_SZ", "/d", r'"C:\Program Files\Orvane\uninstall.exe"',
                                 "/f", f"/reg:{nsis_view}")
        assert done.returncode == 0, done.stdout
    package = packages.package(arch)

    assert packages.msiexec("/i", package, "/qn") == exit_status(ERROR_INSTALL_FAILURE)
    assert packages.installed_files() == []
    assert packages.entries() == {}

    text, status = packages.message_box(
        "Install Failed", ["msiexec", "/i", windows_path(package), "/qb"])
    assert message in text
    assert status == exit_status(ERROR_INSTALL_FAILURE)
    assert packages.installed_files() == []
    assert packages.entries() == {}


def test_the_nsis_setup_refuses_where_the_package_is_installed(clean):
    packages = clean
    packages.install()
    entries = packages.entries()
    desktop = packages.values(DESKTOP_KEY)

    done = packages.wine.run(packages.installer, "/S", timeout=300)
    packages.wait_idle()
    assert done.returncode == exit_status(ERROR_PRODUCT_VERSION)
    assert packages.entries() == entries
    assert packages.values(DESKTOP_KEY) == desktop
    for programs in ("Program Files", "Program Files (x86)"):
        assert not (packages.wine.drive_c / programs / "Orvane").exists()

    text, status = packages.message_box(f"{PRODUCT} Setup", [packages.installer])
    assert "is installed on this computer by its Windows Installer package" in text
    assert status == exit_status(ERROR_PRODUCT_VERSION)
    assert packages.entries() == entries
