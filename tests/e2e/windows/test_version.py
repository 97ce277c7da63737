"""The .scr's resources: the version record, the icon and the manifest, as Windows reads them."""

from conftest import INSTALL_DIR, SCR_NAME


def test_version_record_icon_and_manifest(installed, wine):
    report = wine.probe("version", f"{INSTALL_DIR}\\{SCR_NAME}")
    fields = dict(line.split("=", 1) for line in report.splitlines())
    assert fields == {
        "fixed-file": "1.2.3.0",
        "fixed-product": "1.2.3.0",
        "CompanyName": "Orvane",
        "FileDescription": "Screen saver",
        "FileVersion": "1.2.3.0",
        "InternalName": "",
        "LegalCopyright": "Copyright (c) 2026 Orvane",
        "LegalTrademarks": "",
        "OriginalFilename": "",
        "ProductName": "",
        "ProductVersion": "1.0.0.0",
        "Comments": "",
        "icons": "1",
        "manifest-common-controls-6": "1",
        "manifest-dpi-aware": "1",
        "manifest-execution-level": "asInvoker",
    }
