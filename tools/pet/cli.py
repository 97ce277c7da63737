"""make-pet's command line."""

import argparse
import signal
import sys
import time
from pathlib import Path

from . import build, content
from .errors import PetError
from .story import read_story

DEFAULT_OUT = content.REPO / "build" / "pet"


def arguments(argv):
    parser = argparse.ArgumentParser(
        prog="make-pet",
        description="Turns a story file and its photos into a saver's content folder, then "
                    "builds the Linux saver and both Windows .scr files from it.")
    parser.add_argument("story", type=Path, help="the story file (format: README, 'Your own pet')")
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT,
                        help="where the content folder ('content') and the build folders go "
                             "(default: build/pet)")
    parser.add_argument("--targets", default=",".join(build.TARGETS),
                        help="which programs to build, comma-separated (default: %(default)s)")
    parser.add_argument("--content-only", action="store_true",
                        help="make the content folder and build nothing")
    parser.add_argument("--jobs", type=int, default=2, help="parallel compile jobs (default: 2)")
    args = parser.parse_args(argv)
    args.targets = [] if args.content_only else [t for t in args.targets.split(",") if t]
    unknown = [t for t in args.targets if t not in build.TARGETS]
    if unknown:
        parser.error(f"unknown target {', '.join(unknown)}; the targets are "
                     f"{', '.join(build.TARGETS)}")
    return args


def main(argv):
    args = arguments(argv)
    # A stop asked for from outside still removes what the run had begun to write.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    content_dir = args.out / "content"
    try:
        started = time.monotonic()
        story = read_story(args.story)
        files = content.write_content(story, content_dir)
        pages = sum(name.startswith("page") for name in files)
        rows = files["script.txt"].count(b"\n")
        photos = len(story.photos)
        print(f"make-pet: {story.name.value}: {photos} photo{'s' * (photos > 1)}, {pages} pages, "
              f"{rows} script rows in {content_dir} ({time.monotonic() - started:.2f} s)")
        for name in args.targets:
            started = time.monotonic()
            program = build.build(name, content_dir, args.out / name, args.jobs)
            print(f"make-pet: {name}: {program} ({program.stat().st_size / 1e6:.2f} MB, "
                  f"{time.monotonic() - started:.0f} s)")
    except PetError as error:
        print(f"make-pet: {error}", file=sys.stderr)
        return 1
    return 0
