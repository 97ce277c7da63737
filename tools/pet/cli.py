"""make-pet's command line."""

import argparse
import signal
import sys
import time
from pathlib import Path

from . import build, gift
from .errors import PetError
from .story import check_story

DEFAULT_OUT = gift.REPO / "build" / "pet"


def arguments(argv):
    parser = argparse.ArgumentParser(
        prog="make-pet",
        description="Checks a story file and its photos as the saver does, gathers them into a "
                    "folder, then builds the Linux saver and both Windows .scr files with that "
                    "story built in.")
    parser.add_argument("story", type=Path, help="the story file (format: README, 'Your own pet')")
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT,
                        help="where the story's folder ('story') and the build folders go "
                             "(default: build/pet)")
    parser.add_argument("--targets", default=",".join(build.TARGETS),
                        help="which programs to build, comma-separated (default: %(default)s)")
    parser.add_argument("--story-only", action="store_true",
                        help="check the story and make its folder, and build nothing")
    parser.add_argument("--jobs", type=int, default=2, help="parallel compile jobs (default: 2)")
    args = parser.parse_args(argv)
    args.targets = [] if args.story_only else [t for t in args.targets.split(",") if t]
    unknown = [t for t in args.targets if t not in build.TARGETS]
    if unknown:
        parser.error(f"unknown target {', '.join(unknown)}; the targets are "
                     f"{', '.join(build.TARGETS)}")
    return args


def main(argv):
    args = arguments(argv)
    # A stop asked for from outside still removes what the run had begun to write.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    story_dir = args.out / "story"
    try:
        started = time.monotonic()
        story = check_story(args.story)
        copies = gift.write_gift(story, story_dir)
        photos = len(story.photos)
        size = sum((story_dir / name).stat().st_size for name in copies) / 1e6
        print(f"make-pet: {story.name.value}: {photos} photo{'s' * (photos > 1)} "
              f"({len(copies)} file{'s' * (len(copies) > 1)}, {size:.2f} MB) in {story_dir} "
              f"({time.monotonic() - started:.2f} s)")
        for name in args.targets:
            started = time.monotonic()
            program = build.build(name, story_dir, args.out / name, args.jobs)
            print(f"make-pet: {name}: {program} ({program.stat().st_size / 1e6:.2f} MB, "
                  f"{time.monotonic() - started:.0f} s)")
    except PetError as error:
        print(f"make-pet: {error}", file=sys.stderr)
        return 1
    return 0
