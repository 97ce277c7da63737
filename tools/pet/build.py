"""Building the saver with a story built in: the Linux program and the Windows .scr files, each
in a build folder of its own, with the project's own CMake presets."""

import subprocess
from dataclasses import dataclass
from pathlib import Path

from .errors import PetError
from .gift import REPO


@dataclass(frozen=True)
class Target:
    preset: str
    cmake_target: str
    program: str
    mingw: str = None  # the MinGW triplet whose libjpeg the build needs


TARGETS = {
    "linux": Target("linux", "tobble-screensaver", "tobble-screensaver"),
    "windows-x86": Target("windows-x86", "TobbleScreenSaver", "TobbleScreenSaver.scr",
                          "i686-w64-mingw32"),
    "windows-x64": Target("windows-x64", "TobbleScreenSaver", "TobbleScreenSaver.scr",
                          "x86_64-w64-mingw32"),
}


def build(name, story_dir, build_dir, jobs):
    """Builds one target's program with the story folder built in; returns the program's path.
    The tools' output goes to <build_dir>.log, and its end into the error when a step fails."""
    target = TARGETS[name]
    build_dir = Path(build_dir).absolute()
    build_dir.parent.mkdir(parents=True, exist_ok=True)
    log_path = build_dir.with_name(build_dir.name + ".log")
    steps = []
    if target.mingw:
        steps.append([str(REPO / "scripts" / "build-jpeg-mingw"), target.mingw])
    steps.append(["cmake", "--preset", target.preset, "-B", str(build_dir),
                  f"-DTOBBLE_STORY_DIR={Path(story_dir).absolute()}", "-DBUILD_TESTING=OFF"])
    steps.append(["cmake", "--build", str(build_dir), "--target", target.cmake_target,
                  f"-j{jobs}"])
    with open(log_path, "w") as log:
        for step in steps:
            log.write(f"$ {' '.join(step)}\n")
            log.flush()
            if subprocess.run(step, cwd=REPO, stdout=log, stderr=subprocess.STDOUT).returncode:
                raise PetError(f"building for {name} failed at: {' '.join(step)}\n"
                               f"{_tail(log_path)}\n(the whole output: {log_path})")
    return next(build_dir.rglob(target.program))


def _tail(path, lines=25):
    return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
