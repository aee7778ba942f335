#!/usr/bin/env python3
"""The demo's web page in headless Chromium, held against the native demo.

  page_test.py --site build-web/site --native build [--game DIR] [--out DIR]

Serves the page on a free localhost port, opens it as a person would and
checks that
  - it loads and runs without an error on the console;
  - headless in the page, with the demo's key script, it ends as the native
    headless run does, with the same frame log (every frame's hash), the same
    shots pixel for pixel, the same closing line, and its canvas showing the
    run's last frame;
  - real key events sent to the page move Vorlan (right, then down), the
    keys held are let go when the page loses the focus, and Esc ends the
    program, after which the page shows the closing line with the free
    far-heap figure and the exit status;
  - a run played in the page and recorded (record=1) replays natively,
    headless, frame for frame;
  - with --game, the page of examples/out_of_tree_game built against the
    installed web package runs headless and shows its red block.
A picture that differs is written beside the reference as NAME.actual.png,
for a person to look at; screenshots of the page go into --out.
Ends with "N passed, N failed" and status 1 when any failed.
"""

import argparse
import base64
import functools
import http.server
import io
import os
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from PIL import Image, ImageChops

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
KEYS = os.path.join(SOURCE, "demo", "keys.txt")
SHOTS = [1000, 2400, 3400, 4600, 6000]
# The program's own time limit in the page, and ours in host time.
RUN_SECONDS = 60


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(directory):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=directory))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def native_run(native, out, shots):
    """The native demo headless with the demo's key script: status, what it printed."""
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ, UNCHAINED_FRONTEND="headless", UNCHAINED_KEYS=KEYS,
               UNCHAINED_SHOTS=",".join(str(ms) for ms in shots), UNCHAINED_OUT=out,
               UNCHAINED_HASHES=os.path.join(out, "hashes.txt"), UNCHAINED_TIME_LIMIT_MS="60000")
    run = subprocess.run([os.path.join(native, "bin", "demo")], cwd=os.path.join(native, "assets"), env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_SECONDS)
    return run.returncode, run.stdout.decode()


def picture(png_bytes):
    return Image.open(io.BytesIO(png_bytes)).convert("RGB")


def same_picture(actual, reference_path, what):
    """actual (an RGB image) pixel for pixel as the PNG at reference_path."""
    reference = Image.open(reference_path).convert("RGB")
    if actual.size == reference.size and ImageChops.difference(actual, reference).getbbox() is None:
        return
    actual_path = reference_path[:-len(".png")] + ".actual.png"
    actual.save(actual_path)
    box = ImageChops.difference(actual, reference).getbbox() if actual.size == reference.size else actual.size
    raise AssertionError("%s differs from %s (differences within %s); the page's is %s"
                         % (what, reference_path, box, actual_path))


def wait_result(page, seconds=RUN_SECONDS):
    return page.wait_for("UnchainedPage.result", seconds)


def canvas(page):
    return picture(base64.b64decode(page.evaluate("UnchainedPage.canvasPng()")))


def difference_box(a, b, top=24):
    """Where two frames differ, below the score board (rows from top on)."""
    box = ImageChops.difference(a.crop((0, top, 320, 200)), b.crop((0, top, 320, 200))).getbbox()
    return None if box is None else (box[0], box[1] + top, box[2], box[3] + top)


class Tests:
    def __init__(self, site, native, out, game):
        self.site = site
        self.native = native
        self.out = out
        self.game = game
        self.server = serve(site)
        self.url = "http://127.0.0.1:%d/index.html" % self.server.server_address[1]
        self.browser = devtools.Browser()

    def close(self):
        self.browser.close()
        self.server.shutdown()

    def test_a_played_run_recorded_in_the_page_replays_natively_frame_for_frame(self):
        page = self.open("?record=1&hashes=1")
        try:
            page.wait_for("UnchainedPage.framesDrawn > 10", 30)
            page.hold("ArrowRight", 0.4)
            page.hold("F4", 0.1)
            page.hold("ArrowDown", 0.3)
            page.pump(0.3)
            page.hold("Escape", 0.1)
            result = wait_result(page, 30)
            assert result["status"] == 0, "the page's run ended with status %r" % result["status"]
            read = lambda name: base64.b64decode(page.evaluate("UnchainedPage.readFile('/out/%s')" % name)).decode()
            recording, hashes = read("keys-recorded.txt"), read("hashes.txt")
            self.no_errors(page)
        finally:
            page.close()
        assert "down right" in recording and "down esc" in recording, "the recording is %r" % recording
        with tempfile.TemporaryDirectory() as scratch:
            keys = os.path.join(scratch, "keys.txt")
            with open(keys, "w") as f:
                f.write(recording)
            env = dict(os.environ, UNCHAINED_FRONTEND="headless", UNCHAINED_KEYS=keys,
                       UNCHAINED_HASHES=os.path.join(scratch, "hashes.txt"), UNCHAINED_TIME_LIMIT_MS="60000")
            run = subprocess.run([os.path.join(self.native, "bin", "demo")], cwd=os.path.join(self.native, "assets"),
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_SECONDS)
            assert run.returncode == 0, "the native replay ended with status %d" % run.returncode
            with open(os.path.join(scratch, "hashes.txt")) as f:
                replayed = f.read()
        if hashes != replayed:
            page_lines, native_lines = hashes.splitlines(), replayed.splitlines()
            first = next((i for i, (a, b) in enumerate(zip(page_lines, native_lines)) if a != b),
                         min(len(page_lines), len(native_lines)))
            raise AssertionError("the native replay's frames differ from the page's from frame %d on "
                                 "(%d frames in the page, %d replayed)" % (first + 1, len(page_lines), len(native_lines)))

    def test_bad_settings_in_the_address_and_the_time_limit(self):
        cases = [
            # (address, status, where the page says why)
            ("?bogus=1", 2, "Unknown setting in the address: bogus"),
            ("?frontend=headles", 2, "UNCHAINED_FRONTEND"),
            ("?frontend=headless&shots=12x", 2, "UNCHAINED_SHOTS"),
            ("?frontend=headless&keys=no-such-script.txt", 2, "could not be fetched"),
            # No key script: the demo never ends, and stops at the limit.
            ("?frontend=headless&time_limit_ms=500", 3, "PC-time limit of 500 ms"),
        ]
        for query, status, why in cases:
            page = self.open(query)
            try:
                result = wait_result(page, 30)
                assert result["status"] == status, "%s: status %r, not %d" % (query, result["status"], status)
                said = page.evaluate("document.getElementById('status').textContent + ' ' + "
                                     "document.getElementById('messages').textContent")
                assert why in said, "%s: the page says %r, not %r" % (query, said, why)
            finally:
                page.close()

    def test_out_of_tree_game_runs_in_its_page(self):
        if not self.game:
            print("  (no --game: the page of a game built against the package is not tried)")
            return
        server = serve(self.game)
        page = self.browser.new_page()
        try:
            page.navigate("http://127.0.0.1:%d/tiny_game.html?frontend=headless&shots=200&time_limit_ms=10000"
                          % server.server_address[1])
            result = wait_result(page, 30)
            assert result["status"] == 0, "the game ended with status %r" % result["status"]
            assert "tiny game: a red block shown" in result["output"], "the game printed %r" % result["output"]
            shot = picture(base64.b64decode(page.evaluate("UnchainedPage.readFile('/out/shot-00000200.png')")))
            # The block covers x 120..199, y 80..119; black around it.
            for inside in [(120, 80), (160, 100), (199, 119)]:
                assert shot.getpixel(inside) == (255, 0, 0), "pixel %s is %s, not red" % (inside, shot.getpixel(inside))
            for outside in [(119, 80), (120, 79), (200, 119), (199, 120), (0, 0)]:
                assert shot.getpixel(outside) == (0, 0, 0), "pixel %s is %s, not black" % (outside, shot.getpixel(outside))
            self.no_errors(page)
        finally:
            page.close()
            server.shutdown()

    def open(self, query=""):
        page = self.browser.new_page()
        page.navigate(self.url + query)
        return page

    def no_errors(self, page):
        assert not page.errors, "errors on the page's console:\n  " + "\n  ".join(page.errors)

    def test_page_loads_and_runs_without_console_errors(self):
        page = self.open()
        try:
            page.wait_for("UnchainedPage.framesDrawn > 70", 30)
            assert page.evaluate("UnchainedPage.result") is None, "the program ended by itself"
            page.screenshot(os.path.join(self.out, "page.png"))
            self.no_errors(page)
        finally:
            page.close()

    def test_headless_page_gives_the_native_frames(self):
        with tempfile.TemporaryDirectory() as scratch:
            first = os.path.join(scratch, "first")
            status, _ = native_run(self.native, first, SHOTS)
            assert status == 0, "the native headless run ended with status %d" % status
            with open(os.path.join(first, "hashes.txt")) as f:
                last_frame_ms = int(f.read().split("\n")[-2].split()[1])
            # The frame shown just after the last one began: the last one.
            shots = SHOTS + [last_frame_ms + 1]
            reference = os.path.join(self.out, "native")
            status, printed = native_run(self.native, reference, shots)
            assert status == 0, "the native headless run ended with status %d" % status

        page = self.open("?frontend=headless&keys=keys.txt&hashes=1&time_limit_ms=60000&shots="
                         + ",".join(str(ms) for ms in shots))
        try:
            result = wait_result(page)
            assert result["status"] == 0, "the page's run ended with status %r" % result["status"]
            assert result["output"].rstrip("\n") == printed.rstrip("\n"), \
                "the page printed %r, the native run %r" % (result["output"], printed)
            hashes = base64.b64decode(page.evaluate("UnchainedPage.readFile('/out/hashes.txt')")).decode()
            with open(os.path.join(reference, "hashes.txt")) as f:
                native_hashes = f.read()
            if hashes != native_hashes:
                with open(os.path.join(reference, "hashes.actual.txt"), "w") as f:
                    f.write(hashes)
                page_lines, native_lines = hashes.splitlines(), native_hashes.splitlines()
                first_different = next((i for i, (a, b) in enumerate(zip(page_lines, native_lines)) if a != b),
                                       min(len(page_lines), len(native_lines)))
                raise AssertionError("the frame logs differ from frame %d on (%d frames in the page, %d natively)"
                                     % (first_different + 1, len(page_lines), len(native_lines)))
            for ms in shots:
                name = "shot-%08d.png" % ms
                shot = picture(base64.b64decode(page.evaluate("UnchainedPage.readFile('/out/%s')" % name)))
                same_picture(shot, os.path.join(reference, name), "the page's shot at %d ms" % ms)
            same_picture(canvas(page), os.path.join(reference, "shot-%08d.png" % shots[-1]),
                         "the canvas at the end of the run")
            self.no_errors(page)
        finally:
            page.close()

    def test_keys_move_vorlan_focus_loss_lets_go_and_esc_ends(self):
        with tempfile.TemporaryDirectory() as scratch:
            status, printed = native_run(self.native, scratch, [])
        closing = printed[printed.index("Thank You!:"):].strip()

        page = self.open()
        try:
            page.wait_for("UnchainedPage.framesDrawn > 20", 30)
            # F1: the map stands still, so that only Vorlan moves.
            page.hold("F1", 0.1)
            page.pump(0.5)
            still = canvas(page)
            page.pump(0.3)
            assert difference_box(still, canvas(page)) is None, "the picture changes with the map standing still"

            page.hold("ArrowRight", 0.6)
            page.pump(0.3)
            moved_right = canvas(page)
            right = difference_box(still, moved_right)
            assert right is not None, "Vorlan did not move on the right arrow key"

            page.hold("ArrowDown", 0.4)
            page.pump(0.3)
            moved_down = canvas(page)
            down = difference_box(moved_right, moved_down)
            assert down is not None, "Vorlan did not move on the down arrow key"
            # Where Vorlan was after moving right: the left edge of what the
            # down move changed. Right of where it started, and the down move
            # reached lower than the right move.
            assert down[0] > right[0] + 8, "Vorlan went from x %d to x %d, not to the right" % (right[0], down[0])
            assert down[3] > right[3] + 4 and down[1] >= right[1], \
                "Vorlan's rows went from %d..%d to %d..%d, not down" % (right[1], right[3], down[1], down[3])
            page.screenshot(os.path.join(self.out, "page-moved.png"))

            # A key held down as the page loses the focus is let go: Vorlan stops.
            page.key("ArrowLeft", True)
            page.pump(0.3)
            page.evaluate("window.dispatchEvent(new FocusEvent('blur')), true")
            page.pump(0.2)
            after_blur = canvas(page)
            page.pump(0.4)
            assert difference_box(after_blur, canvas(page)) is None, "Vorlan kept moving after the page lost the focus"
            assert difference_box(moved_down, after_blur) is not None, "Vorlan did not move on the left arrow key"
            page.key("ArrowLeft", False)

            page.hold("Escape", 0.1)
            result = wait_result(page, 30)
            assert result["status"] == 0, "the program ended with status %r" % result["status"]
            shown = page.evaluate("document.getElementById('output').textContent")
            assert closing in shown, "the page shows %r, not the closing line %r" % (shown, closing)
            status_line = page.evaluate("document.getElementById('status').textContent")
            assert "status 0" in status_line, "the page says %r" % status_line
            page.screenshot(os.path.join(self.out, "page-ended.png"))
            self.no_errors(page)
        finally:
            page.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the page's folder (build-web/site)")
    parser.add_argument("--native", required=True, help="the native build (with bin/demo and assets/)")
    parser.add_argument("--game", help="the web build of examples/out_of_tree_game against the package")
    parser.add_argument("--out", help="where screenshots and native shots go (default: SITE/../test-out)")
    args = parser.parse_args()
    out = args.out or os.path.join(os.path.dirname(os.path.abspath(args.site)), "test-out")
    os.makedirs(out, exist_ok=True)

    tests = Tests(os.path.abspath(args.site), os.path.abspath(args.native), out,
                  os.path.abspath(args.game) if args.game else None)
    passed = failed = 0
    try:
        for name in sorted(n for n in dir(tests) if n.startswith("test_")):
            started = time.monotonic()
            try:
                getattr(tests, name)()
                passed += 1
                print("PASS %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
            except Exception as error:  # a failed check or a page that broke: both fail the test
                failed += 1
                print("FAIL %s: %s" % (name, error), flush=True)
                if not isinstance(error, AssertionError):
                    traceback.print_exc()
    finally:
        tests.close()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
