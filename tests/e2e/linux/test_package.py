"""The Debian package: built from the Linux build as `make package` builds it, its contents and
control fields read back with dpkg-deb, checked with lintian, unpacked into a throwaway root
and run from there, and (as root) installed for real and upgraded under a locked saver.
`make install`'s rules install exactly the same files."""

import gzip
import hashlib
import os
import re
import stat
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

import pytest

from support import (BINARY, FORM_CAPTION, PAM_AVAILABLE, REPO, another_build, registry_text,
                     wrong_then_right_password, write_registry)

BUILD = BINARY.parent
NAME = "tobble-screensaver"
SAVER_LINK = "usr/libexec/xsecurelock/saver_tobble-screensaver"
MODULE = "usr/lib/tobble-screensaver/tobble-screensaver-gtk.so"
# Every file the package holds, with its mode as dpkg-deb lists it (and a link's target).
CONTENTS = {
    "usr/bin/tobble-screensaver": "-rwxr-xr-x",
    MODULE: "-rw-r--r--",
    "etc/pam.d/tobble-screensaver": "-rw-r--r--",
    "usr/share/xscreensaver/config/tobble-screensaver.xml": "-rw-r--r--",
    SAVER_LINK: ("lrwxrwxrwx", "../../bin/tobble-screensaver"),
    "var/lib/orvane/": "drwxrwxrwt",
    "usr/share/man/man6/tobble-screensaver.6.gz": "-rw-r--r--",
    "usr/share/doc/tobble-screensaver/copyright": "-rw-r--r--",
    "usr/share/doc/tobble-screensaver/changelog.gz": "-rw-r--r--",
    "usr/share/lintian/overrides/tobble-screensaver": "-rw-r--r--",
}


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def project_version():
    """The version the About box shows, from the resource script's version record."""
    rc = (REPO / "platform" / "win32" / "TobbleScreenSaver.rc").read_text()
    return ".".join(re.search(r"^FILEVERSION (\d+),(\d+),(\d+),\d+", rc, re.M).groups())


@pytest.fixture(scope="module")
def deb(tmp_path_factory):
    out = tmp_path_factory.mktemp("package")
    run("cpack", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(out))
    debs = list(out.glob("*.deb"))
    assert [d.name for d in debs] == [f"{NAME}_{project_version()}_{architecture()}.deb"]
    return debs[0]


@pytest.fixture(scope="module")
def unpacked(deb, tmp_path_factory):
    root = tmp_path_factory.mktemp("root")
    run("dpkg-deb", "-x", str(deb), str(root))
    return root


def architecture():
    return run("dpkg", "--print-architecture").strip()


def listing(deb):
    """path -> (mode, owner, link target) of every entry dpkg-deb lists."""
    entries = {}
    for line in run("dpkg-deb", "-c", str(deb)).splitlines():
        mode, owner, _size, _date, _time, name = line.split(None, 5)
        name, _, target = name.partition(" -> ")
        entries[name.removeprefix("./")] = (mode, owner, target or None)
    return entries


def test_contents_are_the_install_set_with_their_modes(deb):
    entries = listing(deb)
    files = {path: entry for path, entry in entries.items()
             if not path.endswith("/") or path in CONTENTS}
    assert sorted(files) == sorted(CONTENTS)
    for path, expected in CONTENTS.items():
        mode, target = expected if isinstance(expected, tuple) else (expected, None)
        assert files[path] == (mode, "root/root", target), path
    assert all(owner == "root/root" for _mode, owner, _target in entries.values())


def test_control_fields(deb):
    fields = dict(line.split(": ", 1) for line in
                  run("dpkg-deb", "-f", str(deb), "Package", "Version", "Architecture",
                      "Depends", "Recommends").splitlines())
    assert fields["Package"] == NAME
    assert fields["Version"] == project_version()
    assert fields["Architecture"] == architecture()
    # dpkg-shlibdeps saw both the program and the dialogs' module.
    depends = {d.split()[0] for d in fields["Depends"].split(", ")}
    assert {"libc6", "libx11-6", "libcairo2", "libgtk-3-0", "libpam0g"} <= depends
    assert "xscreensaver | xsecurelock" in fields["Recommends"]
    assert run("dpkg-deb", "-I", str(deb), "conffiles").split() == [f"/etc/pam.d/{NAME}"]


def test_lintian_finds_no_errors(deb):
    result = subprocess.run(["lintian", "--no-tag-display-limit", str(deb)],
                            capture_output=True, text=True)
    assert not [line for line in result.stdout.splitlines() if line.startswith("E:")], result.stdout
    assert result.returncode == 0, result.stdout + result.stderr


def test_changelog_names_this_version(unpacked):
    changelog = unpacked / "usr/share/doc" / NAME / "changelog.gz"
    first_line = gzip.decompress(changelog.read_bytes()).decode().splitlines()[0]
    assert first_line.startswith(f"{NAME} ({project_version()}) ")


def test_xscreensaver_settings_file(unpacked):
    """xscreensaver runs the entry's command with the executable of the same name, and offers
    the message speed and the story as options that become the program's switches. A slider
    left at its default passes nothing, so its default is the speed shown when nothing is
    stored ("6"), and the program then keeps the user's own."""
    path = unpacked / "usr/share/xscreensaver/config" / f"{NAME}.xml"
    saver = ElementTree.parse(path).getroot()
    assert saver.tag == "screensaver"
    assert saver.get("name") == NAME and (unpacked / "usr/bin" / NAME).is_file()
    assert saver.get("_label") == "Tobble"
    assert [child.tag for child in saver] == ["command", "number", "file", "_description"]
    assert saver.find("command").attrib == {"arg": "--root"}
    speed = saver.find("number")
    assert {k: speed.get(k) for k in ("id", "type", "arg", "low", "high", "default")} == {
        "id": "speed", "type": "slider", "arg": "-speed %", "low": "1", "high": "10",
        "default": "6"}
    assert speed.get("_low-label") == "Slowest" and speed.get("_high-label") == "Fastest"
    story = saver.find("file")
    assert story.get("id") == "story" and story.get("arg") == "-story %" and story.get("_label")
    assert "/c" in saver.find("_description").text


@pytest.mark.parametrize("program", ["usr/bin/tobble-screensaver", SAVER_LINK])
def test_unpacked_program_opens_its_dialogs(unpacked, launch, xserver, program):
    """The dialogs come from the module, which the program finds under ../lib from the folder it
    really lives in, also when started through xsecurelock's link."""
    saver = launch("/c", binary=unpacked / program)
    xserver.wait_for_window(FORM_CAPTION)
    assert saver.alive(), saver.output()


def install_tree(root, prefix):
    run("cmake", "--install", str(BUILD), "--prefix", prefix, "--strip",
        env={**os.environ, "DESTDIR": str(root)})


def tree(root):
    """path -> (type and mode, link target or the content's hash) of everything below root."""
    found = {}
    for path in root.rglob("*"):
        info = path.lstat()
        if stat.S_ISLNK(info.st_mode):
            what = os.readlink(path)
        elif path.is_file():
            what = hashlib.sha256(path.read_bytes()).hexdigest()
        else:
            what = None
        found[str(path.relative_to(root))] = (stat.filemode(info.st_mode), what)
    return found


def test_make_install_installs_what_the_package_holds(unpacked, tmp_path):
    install_tree(tmp_path, "/usr")
    assert tree(tmp_path) == tree(unpacked)


def test_saver_link_follows_another_prefix(tmp_path):
    install_tree(tmp_path, "/usr/local")
    link = tmp_path / SAVER_LINK
    assert os.readlink(link) == "../../local/bin/tobble-screensaver"
    assert link.resolve() == tmp_path / "usr/local/bin/tobble-screensaver"


def upgraded(deb, directory):
    """The package as the next release of another build would be: a higher version, and a
    dialogs' module of another build identity."""
    tree = directory / "tree"
    run("dpkg-deb", "-R", str(deb), str(tree))
    module = tree / MODULE
    module.write_bytes(another_build(module.read_bytes()))
    sums = tree / "DEBIAN" / "md5sums"
    digest = hashlib.md5(module.read_bytes()).hexdigest()
    sums.write_text("".join(f"{digest}  {MODULE}\n" if line.endswith(f"  {MODULE}")
                            else line + "\n" for line in sums.read_text().splitlines()))
    control = tree / "DEBIAN" / "control"
    version = project_version()
    control.write_text(control.read_text().replace(f"Version: {version}\n",
                                                   f"Version: {version}+next1\n"))
    newer = directory / f"{NAME}_{version}+next1_{architecture()}.deb"
    run("dpkg-deb", "--root-owner-group", "-b", str(tree), str(newer))
    return newer


@pytest.fixture
def installed(deb):
    """The package installed for real, purged again at the end."""
    if os.geteuid() != 0:
        pytest.skip("installing a package needs root")
    if subprocess.run(["dpkg", "-s", NAME], capture_output=True).returncode == 0:
        pytest.skip(f"{NAME} is installed on this machine already")
    try:
        run("dpkg", "-i", str(deb))
        yield Path("/usr/bin") / NAME
    finally:
        subprocess.run(["dpkg", "--purge", NAME], capture_output=True)


@pytest.mark.skipif(not PAM_AVAILABLE, reason="libpam-wrapper is not installed")
def test_an_upgrade_under_a_locked_saver_leaves_the_lock_as_it_was(installed, deb, tmp_path,
                                                                    xserver, sentinel, launch,
                                                                    home, pam):
    write_registry(home, registry_text(speed=-1, use_password=1))
    saver = launch("/s", binary=installed, env=pam[0])
    xserver.wait_for_window(FORM_CAPTION)
    sentinel.arm()
    run("dpkg", "-i", str(upgraded(deb, tmp_path)))
    assert run("dpkg-query", "-W", "-f", "${Version}", NAME) == f"{project_version()}+next1"
    wrong_then_right_password(xserver, sentinel, saver)
