"""What a hostile test watches to see whether a lock ever opened: a loud window under the saver
over the whole screen (every monitor), holding the keyboard focus, with a key logger. While it is
armed, a thread of its own looks at the screen again and again: any of its pixels that a monitor
shows, or any key it receives, is the lock failing."""

import threading
import time

from PIL import Image, ImageChops
from Xlib import X, display as xdisplay

from support import wait_until

SENTINEL_NAME = "Sentinel"
# Magenta: neither the slideshow, the covers nor the prompt ever draw it.
SENTINEL_PIXEL = 0xFF00FF


def magenta_box(image):
    """Bounding box of the sentinel's pixels in a screenshot, or None."""
    r, g, b = image.split()
    loud = ImageChops.multiply(ImageChops.multiply(r.point(lambda v: 255 if v > 200 else 0),
                                                   b.point(lambda v: 255 if v > 200 else 0)),
                               g.point(lambda v: 255 if v < 60 else 0))
    return loud.getbbox()


class Sentinel:
    def __init__(self, xserver, interval=0.03):
        self.xserver = xserver
        self.interval = interval
        # A connection of its own: the thread below is the only one that uses it.
        self.x = xdisplay.Display(xserver.name)
        screen = self.x.screen()
        self.root = screen.root
        self.size = (screen.width_in_pixels, screen.height_in_pixels)
        self.window = self.root.create_window(
            0, 0, *self.size, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=SENTINEL_PIXEL, event_mask=X.KeyPressMask | X.KeyReleaseMask)
        self.window.set_wm_name(SENTINEL_NAME)
        self.window.map()
        self.x.sync()
        self._lock = threading.Lock()
        self._keys = []        # keycodes the logger received while armed
        self._uncovered = []   # (seconds since arming, box) of each screenshot that showed it
        self._shots = 0
        self._armed = False
        self._stop = False
        self._thread = None
        self._areas = [(0, 0, *self.size)]
        self.take_focus()

    def take_focus(self):
        """Keys go to the sentinel whenever nobody holds a grab, wherever the pointer is."""
        self.window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.x.sync()

    def arm(self):
        """From now on the sentinel must stay hidden and deaf (call it once the lock is up)."""
        self._drain()
        self._areas = self._monitors()
        with self._lock:
            self._keys.clear()
            self._uncovered.clear()
            self._shots = 0
            self._armed = True
            self._started = time.monotonic()
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def disarm(self):
        """Stops watching (call it before the right password ends the lock) and returns what was
        seen: (keys received, uncovered screenshots, screenshots taken)."""
        self._stop = True
        if self._thread:
            self._thread.join(timeout=10)
        self._thread = None
        self._stop = False
        with self._lock:
            self._armed = False
            return list(self._keys), list(self._uncovered), self._shots

    def watch(self, shots=5, timeout=10):
        """Waits until the armed sentinel has looked at the screen `shots` more times."""
        goal = self._taken() + shots
        wait_until(lambda: self._taken() >= goal, timeout, f"{shots} looks at the screen")

    def assert_held(self, at_least_shots=3):
        """Disarms and asserts that the lock held the whole time it was watched (watching at
        least `at_least_shots` screenshots first, however quick the test was)."""
        if self._thread:
            wait_until(lambda: self._taken() >= at_least_shots, 10, "looks at the screen")
        keys, uncovered, shots = self.disarm()
        assert not uncovered, f"the sentinel showed on screen: {uncovered[:5]}"
        assert not keys, f"the sentinel received {len(keys)} key(s) while the lock was up"
        assert shots >= at_least_shots, f"only {shots} screenshots were looked at"

    def _taken(self):
        with self._lock:
            return self._shots

    def _monitors(self):
        """(left, top, width, height) of each monitor: where the screen is split into monitors,
        a part of it that none of them shows is seen by nobody."""
        monitors = self.root.xrandr_get_monitors(is_active=True).monitors
        return ([(m.x, m.y, m.width_in_pixels, m.height_in_pixels) for m in monitors]
                or [(0, 0, *self.size)])

    def _drain(self):
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type == X.KeyPress and self._armed:
                with self._lock:
                    self._keys.append(event.detail)

    def _look(self):
        self._drain()
        raw = self.root.get_image(0, 0, *self.size, X.ZPixmap, 0xFFFFFFFF)
        shot = Image.frombytes("RGB", self.size, raw.data, "raw", "BGRX")
        box = None
        for left, top, width, height in self._areas:
            seen = magenta_box(shot.crop((left, top, left + width, top + height)))
            if seen:
                box = (seen[0] + left, seen[1] + top, seen[2] + left, seen[3] + top)
                break
        with self._lock:
            self._shots += 1
            if box:
                self._uncovered.append((round(time.monotonic() - self._started, 3), box))

    def _watch(self):
        while not self._stop:
            self._look()
            time.sleep(self.interval)
        # One last look at the moment of disarming: whatever the test did last counts too.
        self.x.sync()
        self._look()

    def close(self):
        self.disarm()
        try:
            self.window.destroy()
            self.x.sync()
        finally:
            self.x.close()
