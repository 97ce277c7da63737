"""Every start records the program in the shared register C:\\windows\\Orvane.ini; when that
file cannot be written, the failure lands in the status file beside the .scr."""

import datetime

from conftest import INSTALL_DIR, SCR_NAME

NAME = "Tobble screen saver"
OWN = "Software." + NAME
OWN_KEYS = ["Version", "Hint", "AcceptUsername", "AcceptPassword", "AcceptFilename",
            "ListApplication", "FilePath", "LastRun"]


def sections(raw):
    """[(section, [key, ...]), ...] in file order, from the file's own bytes."""
    text = raw.decode("ascii")
    assert "\n" not in text.replace("\r\n", ""), "every line ends in CR LF"
    found = []
    for line in text.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            found.append((line[1:-1], []))
        elif "=" in line:
            found[-1][1].append(line.split("=", 1)[0])
    return found


def read_keys(wine, file, wanted):
    """Values read back through GetPrivateProfileStringA, "<missing>" for absent keys."""
    batch = "".join(f"read\t{file}\t{section}\t{key}\t<missing>\n" for section, key in wanted)
    out = wine.probe("profile", input=batch).splitlines()
    assert len(out) == len(wanted), out
    return {pair: line[1:] for pair, line in zip(wanted, out)}


def start_and_close(saver):
    """A start that ends by itself: the password mode has no dialog under Wine."""
    assert saver.run("/a", timeout=120) == 0


def test_a_start_records_the_program(saver, wine):
    start_and_close(saver)
    assert sections(saver.register.read_bytes()) == [
        ("HiddenSoftware", [NAME]),
        (OWN, OWN_KEYS),
        ("AllSoftware", [NAME]),
    ]
    wanted = [("HiddenSoftware", NAME), ("AllSoftware", NAME)] + [(OWN, k) for k in OWN_KEYS]
    values = read_keys(wine, "Orvane.ini", wanted)
    assert values[("HiddenSoftware", NAME)] == ""
    assert values[("AllSoftware", NAME)] == ""
    assert values[(OWN, "Version")] == "1.2.1"
    assert values[(OWN, "Hint")] == "Screen saver"
    for flag in ("AcceptUsername", "AcceptPassword", "AcceptFilename", "ListApplication"):
        assert values[(OWN, flag)] == "0"
    assert values[(OWN, "FilePath")] == f"{INSTALL_DIR}\\{SCR_NAME}"
    assert str(datetime.date.today().year) in values[(OWN, "LastRun")]
    assert not saver.status.exists()


def test_an_unwritable_register_goes_to_the_status_file(saver, wine):
    saver.register.write_bytes(b"[Other]\r\nKey=Value\r\n")
    saver.make_unwritable(saver.register)
    before = saver.register.read_bytes()
    start_and_close(saver)
    assert saver.register.read_bytes() == before
    assert sections(saver.status.read_bytes()) == [
        ("Orvane.Data", ["Flag", "Path"]),
        ("Orvane.LastError", ["Description", "AccessLevel"]),
    ]
    status = INSTALL_DIR + "\\TobbleScreenSaver.ov"
    values = read_keys(wine, status, [("Orvane.Data", "Flag"), ("Orvane.Data", "Path"),
                                      ("Orvane.LastError", "Description"),
                                      ("Orvane.LastError", "AccessLevel")])
    admin = wine.probe("isadmin").strip().split("=")[1]
    assert values == {
        ("Orvane.Data", "Flag"): "0",
        ("Orvane.Data", "Path"): INSTALL_DIR + "\\",
        ("Orvane.LastError", "Description"): "Unable to write to Orvane.ini",
        ("Orvane.LastError", "AccessLevel"): admin,
    }
