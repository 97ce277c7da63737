"""The .scr is one file: besides the system's own libraries it loads nothing (no C++ or C run
time, thread or JPEG library of the compiler's)."""

import os
import subprocess

# System libraries every Windows has; msvcrt is the system's C library.
SYSTEM = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
          "comctl32.dll", "comdlg32.dll", "ole32.dll", "winmm.dll", "msvcrt.dll"}


def test_only_system_libraries_are_imported():
    dump = subprocess.run([os.environ["TOBBLE_OBJDUMP"], "-p", os.environ["TOBBLE_SCR"]],
                          capture_output=True, text=True, check=True).stdout
    imported = {line.split("DLL Name:")[1].strip().lower()
                for line in dump.splitlines() if "DLL Name:" in line}
    assert "kernel32.dll" in imported
    assert imported <= SYSTEM, imported - SYSTEM
