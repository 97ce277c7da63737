"""The full-screen saver (/s): the title card in place above the caption crawl, input that ends
it, the single-instance guard, and how long a wipe takes against its floor."""

import time

import pytest
from PIL import Image

from conftest import SAVER_CAPTION, SCREEN, SPEED_KEY, wait_for

# On a 1280 x 1024 screen the picture shows at its own 640 x 480, centred, its top halfway up
# the band above the caption stack (202 pixels high at the bottom).
STACK_TOP = SCREEN[1] - 202
TITLE_BOX = (320, STACK_TOP // 2 - 240, 320 + 640, STACK_TOP // 2 + 240)
YELLOW = (255, 255, 0)
STEP_MS = 5


@pytest.fixture
def title(settings):
    return Image.open(settings.content / "title.bmp").convert("RGB")


def start_fast(saver):
    """Starts the saver with the fastest speed (a tick every 1200 ms)."""
    saver.wine.reg_add(SPEED_KEY, "Speed", "0")
    return saver.start("/s")


def wait_title(saver, title, process):
    wait_for(lambda: saver.screen.grab(*box(TITLE_BOX)).tobytes() == title.tobytes(), 60,
             "the title card on screen", interval=0.02)
    return time.monotonic() - process.started_at


def box(b):
    left, top, right, bottom = b
    return left, top, right - left, bottom - top


def test_title_card_centred_above_the_captions(saver, title):
    process = start_fast(saver)
    first_frame = wait_title(saver, title, process)
    print(f"\nstart-up to first frame: {first_frame:.2f} s")

    def caption_shown():
        shot = saver.screen.grab()
        stack = shot.crop((0, STACK_TOP, SCREEN[0], SCREEN[1]))
        return shot if YELLOW in {c for _, c in stack.getcolors(1 << 16) or []} else None
    shot = wait_for(caption_shown, 30, "the first caption", interval=0.1)
    saver.screen.save(shot, "fullscreen.png")

    assert shot.crop(TITLE_BOX).tobytes() == title.tobytes()
    # Yellow text, centred: as much room on its left as on its right.
    stack = shot.crop((0, STACK_TOP, SCREEN[0], SCREEN[1]))
    columns = [x for x in range(SCREEN[0])
               if any(stack.getpixel((x, y)) == YELLOW for y in range(0, stack.height, 1))]
    assert abs(columns[0] - (SCREEN[0] - 1 - columns[-1])) <= 2
    # Black everywhere else: between the picture and the stack, and beside them.
    rest = shot.copy()
    rest.paste((0, 0, 0), TITLE_BOX)
    rest.paste((0, 0, 0), (0, STACK_TOP, SCREEN[0], SCREEN[1]))
    assert rest.getbbox() is None

    saver.screen.keys("x")
    assert process.wait(timeout=60) == 0


@pytest.mark.parametrize("how", ["key", "mouse"])
def test_input_ends_the_saver(saver, title, how):
    process = saver.start("/s")
    wait_title(saver, title, process)
    if how == "key":
        saver.screen.keys("x")
    else:
        # The first position seen is the origin; more than 5 pixels away ends the saver.
        saver.screen.xdotool("mousemove_relative", "--", "1", "0")
        saver.screen.xdotool("mousemove_relative", "--", "20", "0")
    assert process.wait(timeout=60) == 0
    # Closing stores the speed it loaded.
    assert saver.wine.reg_query(SPEED_KEY, "Speed") == ("REG_SZ", "4")


WM_SYSCOMMAND = 0x0112
SC_SCREENSAVE = 0xF140
SC_CLOSE = 0xF060


def test_the_filtered_window_answers_through_its_own_procedure(saver, title):
    """The full-screen form's window procedure is subclassed: messages from another program
    pass the filter to the form's own procedure and back."""
    process = saver.start("/s")
    wait_title(saver, title, process)

    def send(message, wparam=0):
        return saver.wine.probe("send", SAVER_CAPTION, str(message), str(wparam)).strip()
    # A request that carries a pointer into this process, and its answer.
    assert send("gettext") == f"text={SAVER_CAPTION}"
    # The system's request to start a screen saver is answered and changes nothing.
    assert send(WM_SYSCOMMAND, SC_SCREENSAVE) == "result=0"
    assert process.poll() is None
    # Any other command passes: closing the window ends the saver.
    assert send(WM_SYSCOMMAND, SC_CLOSE) == "result=0"
    assert process.wait(timeout=60) == 0


def test_a_second_copy_ends_at_once_in_any_mode(saver, title):
    first = saver.start("/s")
    wait_title(saver, title, first)
    # The first copy records its start once its first frame is on screen; LastRun is its last key.
    wait_for(lambda: saver.register.exists() and b"LastRun=" in saver.register.read_bytes(), 60,
             "the first copy's start in the register")
    stamp = saver.register.stat().st_mtime_ns, saver.register.read_bytes()
    for args in (["/s"], ["/p", "0"], ["/c"], ["/a"], []):
        began = time.monotonic()
        assert saver.run(*args, timeout=60) == 0, args
        print(f"\nsecond copy {args}: {time.monotonic() - began:.2f} s")
        assert first.poll() is None
    # None of them got as far as recording its start.
    assert (saver.register.stat().st_mtime_ns, saver.register.read_bytes()) == stamp
    saver.screen.keys("x")
    assert first.wait(timeout=60) == 0


def test_an_open_settings_dialog_does_not_keep_the_saver_from_starting(saver, title):
    settings = saver.start("/c")
    saver.wait_window(ready=lambda w: w.fields["visible"] == "1" and len(w.speed_radios) == 10)
    first = saver.start("/s")
    wait_title(saver, title, first)
    assert first.poll() is None and settings.poll() is None
    # While the saver runs, a second one still ends at once.
    assert saver.run("/s", timeout=60) == 0
    assert first.poll() is None
    saver.screen.keys("x")
    assert first.wait(timeout=60) == 0


# Thin strips across the picture (three columns, three rows) show where a wipe's front is, and
# are cheap enough to grab every millisecond or two without slowing the wipe down.
STRIP_COLUMNS = (64, 320, 576)
STRIP_ROWS = (48, 240, 432)


def grab_strips(screen):
    left, top = TITLE_BOX[0], TITLE_BOX[1]
    columns = [screen.grab(left + x, top, 1, 480).tobytes() for x in STRIP_COLUMNS]
    rows = [screen.grab(left, top + y, 640, 1).tobytes() for y in STRIP_ROWS]
    # Per row of the picture the three column samples, per column the three row samples.
    by_row = [tuple(c[3 * i:3 * i + 3] for c in columns) for i in range(480)]
    by_column = [tuple(r[3 * i:3 * i + 3] for r in rows) for i in range(640)]
    return by_row, by_column


def front(lines, final):
    """How many lines, counted from either edge, already show the final picture."""
    def run(order):
        count = 0
        for i in order:
            if lines[i] != final[i]:
                break
            count += 1
        return count
    return max(run(range(len(lines))), run(reversed(range(len(lines)))))


def test_wipe_keeps_to_its_floor(saver, title):
    """Times the wipe to the second picture from how fast its front moves: a line of the picture
    is final once the front has passed it, and the front moves one line per step."""
    process = start_fast(saver)
    wait_title(saver, title, process)
    before = grab_strips(saver.screen)
    # Page 1 is 14 rows long: the change to page 2 comes at the 15th tick.
    wait_for(lambda: grab_strips(saver.screen) != before, 60, "the first wipe", interval=0.002)
    # Until the picture has stood still for a while (judged by samples taken after any stall of
    # the X server, so that a slow grab cannot end the watch early).
    samples, previous, unchanged = [], None, 0
    deadline = time.monotonic() + 60
    while unchanged < 300 and time.monotonic() < deadline:
        now = time.monotonic()
        strips = grab_strips(saver.screen)
        samples.append((now, strips))
        unchanged = unchanged + 1 if strips == previous else 0
        previous = strips
        # Sparing the X server (and the two processors) the wipe draws with.
        time.sleep(0.004)
    saver.screen.keys("x")
    assert process.wait(timeout=60) == 0

    final = samples[-1][1]
    fits = []
    for axis, lines in ((0, 480), (1, 640)):
        # When the front last stood at each line, in the middle of the wipe: clear of its start
        # and end, where lines of the same colour in both pictures match before it passes.
        last_seen = {}
        for t, strips in samples:
            m = front(strips[axis], final[axis])
            if 0.1 * lines < m < 0.9 * lines:
                last_seen[m] = t
        fits.append(sorted((t, m) for m, t in last_seen.items()))
    # The wipe's own axis is the one its front sweeps along; the other stands still.
    middle = max(fits, key=len)
    lines = 480 if middle is fits[0] else 640
    assert len(middle) > 50, "the front of the wipe was seen moving"
    n = len(middle)
    mean_t = sum(t for t, _ in middle) / n
    mean_m = sum(m for _, m in middle) / n
    slope = (sum((t - mean_t) * (m - mean_m) for t, m in middle)
             / sum((t - mean_t) ** 2 for t, _ in middle))  # lines per second
    steps = 4 * ((lines - 1) // 4) + 1
    duration = steps / slope
    floor = steps * STEP_MS / 1000
    print(f"\nwipe along {lines} lines: {steps} steps in {duration:.3f} s, floor {floor:.3f} s, "
          f"ratio {duration / floor:.3f} ({n} samples)")
    # Below the floor the pauses would be cut short; pauses at the default timer resolution
    # (15.6 ms) would take three times the floor.
    assert 0.95 * floor <= duration < 2 * floor
