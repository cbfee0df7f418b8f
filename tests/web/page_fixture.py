"""What the page's tests share: the page served from the web build's folder, one headless
Chromium, the native program for the reference outputs, a folder for what they write, and the
helpers that read it. tests/web/run_tests.py sets it up once for every test_*.py here."""

import os
import subprocess
import tempfile
import zlib

import cdp

WEB_DIR = None
NATIVE = None
server = None
browser = None
work = None


def start(web_dir, native_program):
    global WEB_DIR, NATIVE, server, browser, work
    WEB_DIR, NATIVE = web_dir, native_program
    work = tempfile.TemporaryDirectory(prefix="tarvel-web-test-")
    server = cdp.StaticServer(WEB_DIR)
    browser = cdp.Browser()


def stop():
    if browser:
        browser.close()
    if server:
        server.close()
    if work:
        work.cleanup()


def work_path(*names):
    return os.path.join(work.name, *names)


def native(*args):
    """Runs the native program headless in the test's folder; its exit code."""
    return subprocess.run([NATIVE, "--headless", *args], cwd=work.name,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=120).returncode


def read_trace(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def trace_rows(text):
    rows = []
    for line in text.splitlines()[1:]:
        t, event, arg, scene, _ = line.split("\t")
        rows.append((int(t), event, arg, scene))
    return rows


def png_rgb(path):
    """A palette PNG (as the snapshots are) as 640x480 RGB bytes."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            w, h = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    assert colour == 3 and interlace == 0 and palette, "not a plain palette PNG"
    raw = zlib.decompress(idat)
    stride = (w * depth + 7) // 8
    prev = bytearray(stride)
    out = bytearray()
    for y in range(h):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 1] if i else 0
            b = prev[i]
            c = prev[i - 1] if i else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        prev = line
        per = 8 // depth
        for x in range(w):
            byte = line[x // per] if depth < 8 else line[x]
            k = (byte >> ((per - 1 - x % per) * depth)) & ((1 << depth) - 1) if depth < 8 else byte
            out += palette[3 * k:3 * k + 3]
    assert (w, h) == (640, 480)
    return bytes(out)


class PageRun:
    """One page of the show, closed when done."""

    def __init__(self, query, before_load=None):
        """before_load: a script that runs before the page's own."""
        if before_load is None:
            self.page = browser.open(server.url(query))
            return
        self.page = browser.open("about:blank")
        self.page.call("Page.enable")
        self.page.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.page.call("Page.navigate", url=server.url(query))

    def __enter__(self):
        return self.page

    def __exit__(self, *exc):
        browser.close_page(self.page)


ENDED = "window.tarvel && (tarvel.state === 'ended' || tarvel.state === 'failed') && tarvel.state"


def start_live(page):
    """Waits for the overlay and clicks it, as a visitor starts the show (and its sound)."""
    assert page.wait_for("window.tarvel && tarvel.state === 'ready'", 60), "the page never loaded"
    assert page.evaluate("!document.getElementById('overlay').hidden"), "no start overlay"
    page.click(200, 200)
    assert page.wait_for("tarvel.state === 'running'", 10), "the click did not start the show"


def complaints(page):
    """What the console, the exceptions and the network said was wrong, as text."""
    page.evaluate("0")  # collects the events so far
    out = []
    for e in page.events:
        m, p = e.get("method"), e.get("params", {})
        if m == "Runtime.exceptionThrown":
            out.append("exception: " + p["exceptionDetails"].get("text", "") + " " +
                       str(p["exceptionDetails"].get("exception", {}).get("description")))
        elif m == "Runtime.consoleAPICalled" and p["type"] in ("warning", "error"):
            out.append(p["type"] + ": " + " ".join(str(a.get("value", a.get("description")))
                                                   for a in p["args"]))
        elif m == "Log.entryAdded" and p["entry"]["level"] in ("warning", "error"):
            out.append("log: " + p["entry"]["text"] + " " + p["entry"].get("url", ""))
        elif m == "Network.responseReceived" and p["response"]["status"] >= 400:
            out.append(f"{p['response']['status']}: {p['response']['url']}")
    return out
