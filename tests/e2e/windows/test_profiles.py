"""Profile files written by our own engine (the Linux layer's) and by the system's functions
(Wine's) read back the same through both, case by case from one table."""

import subprocess

import pytest

LONG = "x" * 1500

# name: the writes made in turn, then (section, key, default, expected) reads.
CASES = {
    "a new file": (
        [("Sec", "Key", "Value")],
        [("Sec", "Key", "-", "Value"), ("Sec", "Other", "-", "-"), ("None", "Key", "-", "-")]),
    "a key replaced in place": (
        [("A", "x", "1"), ("A", "y", "2"), ("A", "x", "3")],
        [("A", "x", "-", "3"), ("A", "y", "-", "2")]),
    "names compared without case": (
        [("Data", "Key", "1"), ("DATA", "KEY", "2")],
        [("data", "key", "-", "2"), ("Data", "Key", "-", "2")]),
    "keys and sections added at the end": (
        [("A", "a", "1"), ("B", "b", "2"), ("A", "c", "3")],
        [("A", "a", "-", "1"), ("B", "b", "-", "2"), ("A", "c", "-", "3"), ("B", "c", "-", "-")]),
    "the register's names": (
        [("HiddenSoftware", "Tobble screen saver", ""),
         ("Software.Tobble screen saver", "FilePath", r"C:\tobble\TobbleScreenSaver.scr"),
         ("Orvane.Data", "Path", "C:\\tobble\\")],
        [("HiddenSoftware", "Tobble screen saver", "-", ""),
         ("software.tobble screen saver", "filepath", "-", r"C:\tobble\TobbleScreenSaver.scr"),
         ("Orvane.Data", "Path", "-", "C:\\tobble\\")]),
    "an emptied value": (
        [("A", "k", "full"), ("A", "k", "")],
        [("A", "k", "-", "")]),
    "blanks inside a value": (
        [("A", "k", "12/14/2026 6:36:27 AM")],
        [("A", "k", "-", "12/14/2026 6:36:27 AM")]),
    "a value longer than the read buffer": (
        [("A", "k", LONG)],
        [("A", "k", "-", LONG[:1023])]),
}


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def batch(lines):
    return "".join("\t".join(fields) + "\n" for fields in lines)


def run_posix(settings, text):
    done = subprocess.run([settings.posix_profile_probe], input=text, capture_output=True,
                          text=True, timeout=60, check=True)
    return done.stdout.splitlines()


def run_wine(wine, text):
    return wine.probe("profile", input=text).splitlines()


@pytest.fixture(scope="module")
def results(settings, wine, tmp_path_factory):
    """Every case written by both engines and read through both, in one batch per engine and
    step (a Windows program takes seconds to start under Wine)."""
    folder = tmp_path_factory.mktemp("profiles")
    files = {name: (folder / f"{i}-ours.ini", folder / f"{i}-theirs.ini")
             for i, name in enumerate(CASES)}
    written = {
        "ours": run_posix(settings, batch(("write", str(files[n][0]), *w)
                                          for n, (writes, _) in CASES.items() for w in writes)),
        "theirs": run_wine(wine, batch(("write", windows_path(files[n][1]), *w)
                                       for n, (writes, _) in CASES.items() for w in writes)),
    }
    queries = [(n, kind, r) for n, (_, reads) in CASES.items()
               for kind, file in zip(("ours", "theirs"), files[n]) for r in reads]
    by_posix = run_posix(settings, batch(("read", str(files[n][kind == "theirs"]), *r[:3])
                                         for n, kind, r in queries))
    by_wine = run_wine(wine, batch(("read", windows_path(files[n][kind == "theirs"]), *r[:3])
                                   for n, kind, r in queries))
    read = {}
    for (n, kind, _), posix, windows in zip(queries, by_posix, by_wine):
        read.setdefault((n, kind), []).append((posix, windows))
    return written, read


@pytest.mark.parametrize("name", CASES)
def test_both_engines_read_both_files_alike(results, name):
    written, read = results
    assert written["ours"] == written["theirs"] == ["ok"] * sum(len(w) for w, _ in CASES.values())
    expected = [("=" + r[3], "=" + r[3]) for r in CASES[name][1]]
    # (read by our engine, read by the system's) for the file each engine wrote.
    assert read[(name, "ours")] == expected
    assert read[(name, "theirs")] == expected
