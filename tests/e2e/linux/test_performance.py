"""Start-up, memory, idle CPU and the wipes, on the real program. The figures are printed
(pytest -s shows them); the bounds are loose enough for a busy machine and still catch a layer
that polls, leaks or paints whole screens per tick. The pace of the wipes is measured by the
benchmark, not here."""

import os
import re
import time

from support import FORM_CAPTION, Captions, registry_text, wait_until, write_registry

TIMINGS = {"TOBBLE_TIMINGS": "1"}


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def resident_kib(pid):
    status = open(f"/proc/{pid}/status").read()
    return int(re.search(r"VmRSS:\s+(\d+)", status).group(1))


def timing_lines(saver, kind):
    return [dict(re.findall(r"([a-z-]+)=([\d.]+)", line))
            for line in saver.output().splitlines() if line.startswith(f"tobble-timing {kind}")]


def test_start_up_memory_and_cpu_from_one_tick_to_the_next(xserver, launch, home):
    saver = launch("/s", env=TIMINGS)  # nothing stored: a tick every 2000 ms
    xserver.wait_for_window(FORM_CAPTION)
    first = wait_until(lambda: timing_lines(saver, "first-frame"), 10, "the first frame")
    start_ms = float(first[0]["first-frame-ms"])
    captions = Captions(xserver)
    wait_until(lambda: captions.extents()["l1"], 5, "the first caption")
    pid = saver.process.pid
    cpu0, t0 = cpu_seconds(pid), time.monotonic()
    captions.wait_for_change()  # the next tick, and its paint
    busy = (cpu_seconds(pid) - cpu0) / (time.monotonic() - t0)
    rss = resident_kib(pid)
    print(f"\nstart-up to first frame: {start_ms:.0f} ms; resident: {rss / 1024:.1f} MiB; "
          f"CPU from one tick to the next (the tick included): {busy * 100:.2f} %")
    assert start_ms < 5000
    assert busy < 0.03
    assert rss < 200 * 1024


def test_both_wipes_of_a_picture_change_run_every_step(xserver, launch, home):
    write_registry(home, registry_text(speed=-1))
    saver = launch("/s", env=TIMINGS)
    xserver.wait_for_window(FORM_CAPTION)
    # Page 2's marker comes on the 15th tick; its picture change runs two whole wipes of 477
    # (rows) or 637 (columns) steps. A stall of a busy machine may split one wipe's record in
    # two, so the steps are counted over the records; their pace is the benchmark's business.
    wipes = wait_until(
        lambda: (w := timing_lines(saver, "wipe")) and sum(int(x["steps"]) for x in w) >= 2 * 477
        and w, 40, "a picture change")
    for wipe in wipes:
        print(f"\nwipe: {wipe['steps']} steps in {wipe['ms']} ms against a floor of "
              f"{wipe['floor-ms']} ms (x{wipe['ratio']})")
    assert saver.alive()
    print(f"resident after the picture change: {resident_kib(saver.process.pid) / 1024:.1f} MiB")
