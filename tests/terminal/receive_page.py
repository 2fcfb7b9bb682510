"""The archive's index.html in headless Chromium through ChromeDriver: it
loads without an error in the browser's log, and every chart it lists is
shown (each thumbnail loaded, linked to its chart, with its facts).

    receive_page.py INDEX.html CHARTS
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def call(base, method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return json.load(answer)["value"]


def main():
    index, expected = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    port = free_port()
    driver = subprocess.Popen(["/usr/bin/chromedriver", "--port=%d" % port],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    base = "http://127.0.0.1:%d" % port
    profile = tempfile.mkdtemp(prefix="talvo-chromium-")
    try:
        for _ in range(200):
            try:
                call(base, "GET", "/status")
                break
            except OSError:
                time.sleep(0.05)
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium does not start as root otherwise
        session = call(base, "POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": "/usr/bin/chromium", "args": args},
            "goog:loggingPrefs": {"browser": "ALL"}}}})["sessionId"]
        s = "/session/" + session
        call(base, "POST", s + "/url", {"url": "file://" + index})
        state = None
        for _ in range(100):
            state = call(base, "POST", s + "/execute/sync", {"script": """
                const figures = [...document.querySelectorAll('figure')];
                return {ready: document.readyState,
                        figures: figures.length,
                        shown: figures.filter(f => { const i = f.querySelector('img');
                                 return i && i.complete && i.naturalWidth > 0 && f.querySelector('a[href$=".png"]')
                                        && f.querySelector('table').textContent.includes('kHz'); }).length,
                        groups: document.querySelectorAll('section h2').length};""", "args": []})
            if state["ready"] == "complete" and state["shown"] == state["figures"]:
                break
            time.sleep(0.1)
        errors = [e for e in call(base, "POST", s + "/se/log", {"type": "browser"}) if e.get("level") == "SEVERE"]
        call(base, "DELETE", s)
        ok = state["figures"] == expected and state["shown"] == expected and not errors
        if not ok:
            print("page:", state, "errors:", errors)
        return 0 if ok else 1
    finally:
        driver.terminate()
        driver.wait()
        subprocess.run(["rm", "-rf", profile])


sys.exit(main())
