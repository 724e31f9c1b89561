#!/usr/bin/python3
"""The web build in a real browser: headless Chromium (SwiftShader's WebGL2) driven over the
DevTools protocol. Serves build/web with scripts/web-serve.py, opens the page, waits for the first
frames, holds a finger (with a drag to steer) until the first level is cleared, checks that the
man walked, that the audio context runs after the touch and that a screenshot is taken, then
reloads the page and checks that the progress was kept in the browser's storage. Last, plays a
scripted walk through level 0 on the virtual clock in the page and prints its clear time beside
the desktop build's.

usage: browser_test.py [--size WxH] [--out DIR] [--web DIR]   (default size 360x640)
Exits 77 (skipped) when chromium, python3-websocket or a web build is missing.
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def skip(reason):
    print(f"SKIPPED: {reason}")
    sys.exit(SKIP)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout, interval=0.1):
    """Calls probe until it returns a true value; that value, or Failure after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Page:
    """One page of a headless Chromium, spoken to over the DevTools protocol."""

    def __init__(self, width, height):
        import websocket

        self.profile = tempfile.mkdtemp(prefix="tw-chromium-")
        self.browser = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--use-gl=angle", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--no-first-run", "--no-default-browser-check",
             f"--window-size={width},{height}", "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
             f"--user-data-dir={self.profile}", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        wait_for("chromium's DevTools port", lambda: os.path.exists(port_file) and open(port_file).read().strip(), 30)
        port = open(port_file).read().split()[0]
        targets = wait_for("a page", lambda: [t for t in self.targets(port) if t["type"] == "page"], 10)
        self.socket = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0
        self.console = []
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)

    @staticmethod
    def targets(port):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=5) as r:
                return json.load(r)
        except OSError:
            return []

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                check("error" not in message, f"{method}: {message.get('error')}")
                return message.get("result", {})
            if message.get("method") == "Runtime.consoleAPICalled":
                args = message["params"]["args"]
                self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        check("exceptionDetails" not in result, f"{expression}: {result.get('exceptionDetails')}")
        return result["result"].get("value")

    def state(self):
        """The game's state (window.tensewalkState()), or None before the game has published it."""
        return self.evaluate("typeof tensewalkState === 'function' ? tensewalkState() : null")

    def touch(self, kind, x=0, y=0):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 0}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.socket.close()
        finally:
            self.browser.terminate()
            try:
                self.browser.wait(10)
            except subprocess.TimeoutExpired:
                self.browser.kill()
            shutil.rmtree(self.profile, ignore_errors=True)


def load(page, url):
    """Opens url and waits for the game's frames; the seconds to its first frame."""
    start = time.monotonic()
    page.call("Page.navigate", url=url)
    wait_for("the first frame", lambda: (page.state() or {}).get("frame", 0) >= 1, 60, 0.02)
    loaded = time.monotonic() - start
    wait_for("the first level", lambda: (page.state() or {}).get("report", {}).get("levels_started", 0) >= 1, 30)
    return loaded


def play_first_level(page, width, height, walking_shot):
    """Holds a finger, leaning a little left and right, until the level is cleared; the figures.
    A screenshot of the man walking is saved as walking_shot once he is a third of the way."""
    x, y = width / 2, height * 0.6
    before = page.state()
    page.touch("touchStart", x, y)
    touched = page.state()
    samples = []
    lean = [0, -0.04, 0, 0.04]
    start = time.monotonic()
    tries = before["report"]["levels_started"]
    while True:
        state = page.state()
        samples.append((time.monotonic() - start, state["frame"], state["progress"]))
        if state["savedLevel"] > before["savedLevel"]:
            break
        # A man who fell starts the level again, which waits for a new press.
        if state["report"]["levels_started"] > tries:
            tries = state["report"]["levels_started"]
            page.touch("touchEnd")
            time.sleep(0.5)
            page.touch("touchStart", x, y)
        if walking_shot and state["progress"] > 0.33:
            page.screenshot(walking_shot)
            walking_shot = None
        check(time.monotonic() - start < 90, f"the level was not cleared in 90 s of holding: {state}")
        # A slow drag to steer: a few per cent of the screen each way, then back.
        phase = int((time.monotonic() - start) / 1.5) % len(lean)
        page.touch("touchMove", x + lean[phase] * width, y)
        time.sleep(0.1)
    page.touch("touchEnd")
    held = samples[-1][0]
    frames = samples[-1][1] - samples[0][1]
    walked = max(p for _, _, p in samples[: max(2, len(samples) // 2)])
    return {"before": before, "touched": touched, "cleared": state, "held_seconds": held,
            "tries": tries - before["report"]["levels_started"] + 1,
            "fps": frames / held if held > 0 else 0, "progress_half_way": walked}


# The same scripted level on the virtual clock in the page and on the desktop: the engine's fixed
# step makes each run repeat exactly; this shows how far the two builds' arithmetic agrees.
SCRIPTED = ["--headless", "--level", "0", "--input", "assets/Test/Input/walk-forward.json", "--frames", "1500",
            "--report"]


def scripted_level_in_page(page, url):
    """The report of SCRIPTED run in the page (it blocks the page while it runs)."""
    args = SCRIPTED[:4] + ["/" + SCRIPTED[4]] + SCRIPTED[5:] + ["/report.json"]
    page.call("Page.navigate", url=url + "?" + "&".join("arg=" + a for a in args))
    read = "(function() { try { return FS.readFile('/report.json', {encoding: 'utf8'}); } catch (e) { return null; } })()"
    return json.loads(wait_for("the scripted level's report", lambda: page.evaluate(read), 120, 0.25))


def scripted_level_on_desktop():
    """The report of SCRIPTED run by the desktop build, or None when it is not built."""
    exe = os.path.join(ROOT, "build", "release", "apps", "tensewalk", "tensewalk")
    if not os.access(exe, os.X_OK):
        return None
    with tempfile.TemporaryDirectory() as d:
        report = os.path.join(d, "report.json")
        subprocess.run([exe] + SCRIPTED + [report, "--data-dir", d], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(report) as f:
            return json.load(f)


def main():
    parser = argparse.ArgumentParser()
    # Small by default: SwiftShader draws on the processor, and a phone's full size costs it 4 to 10
    # times the time per frame.
    parser.add_argument("--size", default="360x640")
    parser.add_argument("--out", default=".")
    parser.add_argument("--web", default=os.path.join(ROOT, "build", "web"))
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    if not shutil.which("chromium"):
        skip("chromium is not installed (scripts/web.sh installs it)")
    try:
        import websocket  # noqa: F401
    except ImportError:
        skip("python3-websocket is not installed (scripts/web.sh installs it)")
    if not os.path.isfile(os.path.join(args.web, "index.html")):
        skip(f"no web build in {args.web} (build it with scripts/web.sh)")
    os.makedirs(args.out, exist_ok=True)

    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "web-serve.py"), "--port", "0",
                               "--dir", args.web], stdout=subprocess.PIPE, text=True)
    page = None
    try:
        line = server.stdout.readline()
        check("http://127.0.0.1:" in line, f"the server printed no address: {line!r}")
        url = line.split(" at ")[-1].strip()
        page = Page(width, height)

        loaded = load(page, url)
        check(not [line for line in page.console if "Japanese text will not show" in line],
              "the page has no Japanese font: " + "\n".join(page.console[-5:]))
        audio_before = page.state()["audio"]
        walking = os.path.join(args.out, f"browser-{width}x{height}-walking.png")
        result = play_first_level(page, width, height, walking)
        check(result["progress_half_way"] > 0.05, f"the man did not walk under the held finger: {result}")
        wait_for("the audio context to run after the touch", lambda: page.state()["audio"] == "running", 5)
        shot = os.path.join(args.out, f"browser-{width}x{height}.png")
        page.screenshot(shot)
        check(os.path.getsize(shot) > 10000 and os.path.getsize(walking) > 10000, "a screenshot is empty")

        # The game saves once the level's end has played out, before the next level begins. A slow
        # run (over a minute of play) meets the interstitial advertisement's stand-in first: its
        # Close button is at the top right.
        # Counted from the try that cleared the level: by the time the clear was seen, the end screen
        # may already have closed and the next level begun.
        started = result["before"]["report"]["levels_started"] + result["tries"] - 1

        def next_level():
            if page.state()["report"]["levels_started"] > started:
                return True
            page.touch("touchStart", width - 65, 45)
            time.sleep(0.5)  # a press and a release seen in different frames
            page.touch("touchEnd")
            return False

        time.sleep(3)
        try:
            wait_for("the next level", next_level, 30, 1.0)
        except Failure:
            page.screenshot(os.path.join(args.out, f"browser-{width}x{height}-stuck.png"))
            raise
        wait_for("the storage to be written", lambda: not page.state()["storageBusy"], 10)
        cleared = page.state()
        reloaded = load(page, url)
        kept = page.state()
        check(kept["savedLevel"] == cleared["savedLevel"] and kept["level"] == cleared["savedLevel"],
              f"the progress was not kept over a reload: before {cleared}, after {kept}")
        check(kept["money"] == cleared["money"], f"the money was not kept: {cleared['money']} then {kept['money']}")

        report = cleared["report"]
        touch_time = result["touched"]["time"]
        print(f"page {width}x{height}: first frame {loaded:.2f} s after navigation ({reloaded:.2f} s on reload)")
        print(f"audio: {audio_before} before the touch, running after it")
        print(f"level 0 cleared at try {result['tries']} after {result['held_seconds']:.1f} s of holding at "
              f"{result['fps']:.1f} frames/s; "
              f"game time {touch_time:.3f} s at the touch, first clear at {report['first_clear_seconds']:.3f} s "
              f"({report['first_clear_seconds'] - touch_time:.3f} s after it, {report['fixed_steps']} fixed steps)")
        print(f"kept over the reload: level {kept['savedLevel']}, money {kept['money']}; screenshot {shot}")

        web = scripted_level_in_page(page, url)
        check(web["levels_cleared"] >= 1, f"the scripted walk did not clear level 0 in the page: {web}")
        desktop = scripted_level_on_desktop()
        line = f"scripted level 0 on the virtual clock: first clear at {web['first_clear_seconds']:.2f} s in the page"
        if desktop:
            steps = round((web["first_clear_seconds"] - desktop["first_clear_seconds"]) / 0.02)
            line += f", {desktop['first_clear_seconds']:.2f} s on the desktop ({steps:+d} fixed steps)"
        print(line)
        print("1 passed, 0 failed")
        return 0
    except Failure as e:
        print(f"FAILED: {e}")
        if page:
            print("\n".join(line for line in page.console[-60:] if not line.startswith("\t")))
        print("0 passed, 1 failed")
        return 1
    finally:
        if page:
            page.close()
        server.terminate()
        server.wait(10)


if __name__ == "__main__":
    sys.exit(main())
