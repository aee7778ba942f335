"""A small driver for headless Chromium over the DevTools protocol.

Chromium is the one found on PATH (or CHROMIUM=path); it starts headless with
a fresh profile and none of its background connections, and with
--no-sandbox only when run as root, where it will not start otherwise.
The protocol's WebSocket is Debian's python3-websocket.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


class DevToolsError(RuntimeError):
    pass


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise DevToolsError("no chromium on PATH (set CHROMIUM to its path)")


class Browser:
    """Headless Chromium, started and ended with the object (a context manager)."""

    def __init__(self, timeout=30):
        self.profile = tempfile.mkdtemp(prefix="unchained-chromium-")
        args = [find_chromium(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-extensions", "--mute-audio", "--window-size=1024,900",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--remote-debugging-address=127.0.0.1", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.process.poll() is not None:
                raise DevToolsError("chromium ended at start with status %d" % self.process.returncode)
            if time.monotonic() > deadline:
                self.close()
                raise DevToolsError("chromium did not open its DevTools port in %d s" % timeout)
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.readline())

    def new_page(self):
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(request, timeout=10) as response:
            target = json.load(response)
        return Page(target["webSocketDebuggerUrl"], target["id"], self.port)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    """One tab: commands, the console's errors, keys, pictures."""

    def __init__(self, url, target_id, port):
        self.target_id = target_id
        self.port = port
        self.socket = websocket.create_connection(url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.errors = []      # console errors, uncaught exceptions, failed loads
        self.console = []     # every console message, as text
        self.loaded = False
        self.send("Runtime.enable")
        self.send("Log.enable")
        self.send("Page.enable")

    def _event(self, message):
        method = message.get("method")
        params = message.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self.console.append("%s: %s" % (params.get("type"), text))
            if params.get("type") in ("error", "assert"):
                self.errors.append("console.%s: %s" % (params.get("type"), text))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            exception = details.get("exception", {})
            self.errors.append("exception: %s %s" % (details.get("text", ""), exception.get("description", "")))
        elif method == "Page.loadEventFired":
            self.loaded = True
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            if entry.get("level") == "error":
                self.errors.append("log: %s %s" % (entry.get("text", ""), entry.get("url", "")))

    def send(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            self._event(message)

    def pump(self, seconds):
        """Lets the page run for a while, taking in its events."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            self.socket.settimeout(left)
            try:
                self._event(json.loads(self.socket.recv()))
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.socket.settimeout(60)

    def navigate(self, url, timeout=30):
        """Opens url and waits for its load event."""
        self.loaded = False
        self.send("Page.navigate", url=url)
        deadline = time.monotonic() + timeout
        while not self.loaded:
            if time.monotonic() > deadline:
                raise DevToolsError("%s did not load in %g s" % (url, timeout))
            self.pump(0.05)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout, poll=0.05):
        """The first true value of expression, or DevToolsError after timeout seconds."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise DevToolsError("waited %g s in vain for %s" % (timeout, expression))
            self.pump(poll)

    # Keys as the browser's input pipeline delivers them: the page sees real
    # keydown and keyup events with their code.
    KEYS = {
        "ArrowLeft": (37, "ArrowLeft"), "ArrowRight": (39, "ArrowRight"), "ArrowUp": (38, "ArrowUp"),
        "ArrowDown": (40, "ArrowDown"), "Escape": (27, "Escape"),
        "F1": (112, "F1"), "F2": (113, "F2"), "F3": (114, "F3"), "F4": (115, "F4"), "F5": (116, "F5"),
    }

    def key(self, code, down, repeat=False):
        key_code, key = self.KEYS[code]
        self.send("Input.dispatchKeyEvent", type="rawKeyDown" if down else "keyUp", code=code, key=key,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code, autoRepeat=repeat)

    def hold(self, code, seconds, repeat_every=0.05):
        """The key down for a while, the browser repeating it as a held key does, then up."""
        self.key(code, True)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.pump(repeat_every)
            self.key(code, True, repeat=True)
        self.key(code, False)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.socket.close()
        finally:
            urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, self.target_id), timeout=10).close()
