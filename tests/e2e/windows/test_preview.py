"""The preview (/p <window>): the saver becomes a 152 x 112 child of the window it is given and
ends when that window goes. (Wine shows no window of one process inside another's, so what the
preview paints cannot be seen on this screen.)"""

from subprocess import PIPE

import pytest

from conftest import Lines

WS_CAPTION = 0x00C00000
WS_CHILD = 0x40000000


def child_fields(line):
    # "enabled=1 child=<h> class=<c> visible=<v> style=<s> rect=<l> <t> <w> <h>"
    head, rect = line.split(" rect=")
    fields = dict(item.split("=", 1) for item in head.split())
    fields["rect"] = tuple(int(v) for v in rect.split())
    return fields


# The preview takes its parent's styles: inside a plain pane it has no frame; inside a window
# with a caption and a sizing frame it has them too, and its outer bounds are still 152 x 112.
@pytest.mark.parametrize("pane_kind, framed", [("child", False), ("overlapped", True)])
def test_preview_runs_inside_the_given_window(saver, wine, settings, pane_kind, framed):
    host = wine.start(settings.preview_host, "Preview host", 300000, 152, 112, pane_kind,
                      stdin=PIPE, stdout=PIPE)
    lines = Lines(host)
    try:
        pane = lines.expect(lambda line: line.startswith("pane="), 60, "the pane's handle")
        process = saver.start("/p", pane[len("pane="):].split()[0])
        line = lines.expect(lambda line: "class=TobbleForm visible=1" in line
                            and " rect=0 0 " in line, 60, "a visible child at the pane's origin")
        child = child_fields(line)
        assert child["rect"] == (0, 0, 152, 112)
        style = int(child["style"], 16)
        assert style & WS_CHILD
        assert bool(style & WS_CAPTION) == framed
        assert process.poll() is None

        # The host going away takes the preview with it, and the saver ends.
        host.stdin.close()
        assert host.wait(timeout=60) == 0
        assert process.wait(timeout=60) == 0
    finally:
        if host.poll() is None:
            host.kill()
