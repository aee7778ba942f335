#!/usr/bin/env python3
"""One demo frame in the browser against the same frame native, in one run.

  bench_frame.py --site build-web --native build [--runs N]

Runs bench_frame (bench/bench_frame.cpp) natively and its page
(build-web/bench/index.html) in headless Chromium, in turns, N times each
(default 3), and prints each side's median time a frame and their ratio.
Both are built with -O2 -DNDEBUG (./run-web --bench builds them).
"""

import argparse
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
from page_test import serve  # noqa: E402


def frame_ns(text, where):
    found = re.search(r"frame_ns=(\d+)", text)
    if not found:
        raise SystemExit("bench_frame.py: no frame_ns in what %s printed:\n%s" % (where, text))
    return int(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True, help="the web build (with bench/index.html)")
    parser.add_argument("--native", required=True, help="the native build (with bin/bench_frame)")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    server = serve(os.path.abspath(args.site))
    url = "http://127.0.0.1:%d/bench/index.html" % server.server_address[1]
    native_ns, page_ns = [], []
    try:
        with devtools.Browser() as browser:
            for run in range(args.runs):
                native = subprocess.run([os.path.join(args.native, "bin", "bench_frame")], stdout=subprocess.PIPE,
                                        check=True, timeout=300)
                native_ns.append(frame_ns(native.stdout.decode(), "bench_frame"))
                page = browser.new_page()
                try:
                    page.navigate(url)
                    result = page.wait_for("UnchainedPage.result", 300)
                finally:
                    page.close()
                if result.get("status") != 0:
                    raise SystemExit("bench_frame.py: the page ended with %r" % result)
                page_ns.append(frame_ns(result["output"], "the page"))
                print("run %d: native %d ns a frame, in the page %d ns" % (run + 1, native_ns[-1], page_ns[-1]),
                      flush=True)
    finally:
        server.shutdown()
    native, page = statistics.median(native_ns), statistics.median(page_ns)
    print("median of %d runs: native %.1f us a frame, in the page %.1f us: the page takes %.2f times as long"
          % (args.runs, native / 1000, page / 1000, page / native))
    return 0


if __name__ == "__main__":
    sys.exit(main())
