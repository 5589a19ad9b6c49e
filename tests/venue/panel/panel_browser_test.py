#!/usr/bin/python3
"""The front-desk panel in a real headless Chromium against kv90mixd and five simulated boxes,
all on 127.0.0.1: sign-in, a slider that reaches the box, a group mute, a change made elsewhere
shown live, refusals for rights and caps, the EQ curves, a lost stream retried, and
screenshots at phone and desktop sizes in both languages."""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

INSTALLER = "installer-secret-0123456789"
STAFF = "staff-secret-0123456789ab"
ROOMS = 5
SIZES = {"phone": (390, 844), "desktop": (1440, 900)}
ARGS = None


def start_listening(command):
    """Starts a program that prints LISTENING 127.0.0.1:PORT; the process and the port."""
    proc = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ, KV90MIX_LOOPBACK_ONLY="1"))
    line = proc.stdout.readline()
    if not line.startswith("LISTENING "):
        proc.kill()
        raise RuntimeError(f"{command[0]} did not start: {line}{proc.stderr.read()}")
    return proc, int(line.strip().rsplit(":", 1)[1])


def stop(proc):
    if proc and proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class PanelTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="kv90mix-panel-")
        cls.sims = [start_listening([ARGS.sim, "--port", "0", "--presets", "2"])
                    for _ in range(ROOMS)]
        tokens = os.path.join(cls.dir, "tokens")
        with open(tokens, "w") as f:
            f.write(f"setup installer {INSTALLER}\nbar staff {STAFF}\n")
        os.chmod(tokens, 0o600)
        names = ["Lotus", "Orchid", "Jade", "Pearl", "Ruby"]
        lines = ["[service]", 'listen = "127.0.0.1:1"', f'tokens = "{tokens}"',
                 "reconnect_min_ms = 100", "reconnect_max_ms = 500",
                 # Staff here may not touch the effect volume.
                 'staff_paths = ["InC.gain", "mic.volume", "mute.all", "InC.keyshift"]']
        for i, (_, port) in enumerate(cls.sims):
            lines += ["[[room]]", f'id = "r{i}"', f'name = "{names[i]}"',
                      f'link = "tcp 127.0.0.1:{port}"',
                      'groups = ["all", "floor1"]' if i < 3 else 'groups = ["all"]']
            if i == 0:
                lines.append('caps = { "InC.gain" = 80 }')
        cls.venue = os.path.join(cls.dir, "venue.toml")
        with open(cls.venue, "w") as f:
            f.write("\n".join(lines) + "\n")
        cls.start_daemon(0)

        options = webdriver.ChromeOptions()
        for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                  "--no-first-run", "--disable-extensions", "--disable-background-networking",
                  "--disable-sync", "--disable-component-update", "--disable-default-apps",
                  "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                  f"--user-data-dir={os.path.join(cls.dir, 'chromium')}", "--lang=en-US"):
            options.add_argument(a)
        options.binary_location = ARGS.chromium
        cls.driver = webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        stop(cls.daemon)
        for proc, _ in cls.sims:
            stop(proc)
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def start_daemon(cls, port):
        cls.daemon, cls.port = start_listening(
            [ARGS.daemon, "--config", cls.venue, "--port", str(port)])
        deadline = time.time() + 15
        while time.time() < deadline:
            rooms = cls.api("GET", "/rooms")[1]["rooms"]
            if all(r["state"] == "linked" for r in rooms):
                return
            time.sleep(0.1)
        raise RuntimeError("the rooms did not link")

    @classmethod
    def api(cls, method, path, body=None, token=INSTALLER):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(f"http://127.0.0.1:{cls.port}/api/v1{path}", data=data,
                                         method=method,
                                         headers={"Authorization": "Bearer " + token,
                                                  "Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=15) as r:
                return r.status, json.load(r)
        except urllib.error.HTTPError as e:
            return e.code, json.load(e)

    def value(self, room, path):
        status, body = self.api("GET", f"/rooms/{room}/params?raw=1&path={path}")
        self.assertEqual(status, 200, body)
        return body["values"][path]

    # --- page helpers ----------------------------------------------------------------------

    def open(self, size="desktop", token=STAFF, language=None):
        d = self.driver
        # A new tab is a new browser session: no token is kept from an earlier test.
        old = d.current_window_handle
        d.switch_to.new_window("tab")
        fresh = d.current_window_handle
        d.switch_to.window(old)
        d.close()
        d.switch_to.window(fresh)
        width, height = SIZES[size]
        d.set_window_size(width, height + 200)
        # The page's viewport itself at the size, as on the device.
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": width, "height": height, "deviceScaleFactor": 1,
                           "mobile": size == "phone"})
        d.get(f"http://127.0.0.1:{self.port}/")
        d.execute_script("localStorage.clear();")
        if language:
            d.execute_script("localStorage.setItem('kv90mix.panel.language', arguments[0]);",
                             language)
            d.get(f"http://127.0.0.1:{self.port}/")
        if token:
            self.sign_in(token)

    def sign_in(self, token):
        field = self.driver.find_element(By.ID, "token")
        self.assertEqual(field.get_attribute("type"), "password")
        field.send_keys(token + Keys.ENTER)
        if token in (STAFF, INSTALLER):
            self.wait(lambda d: d.find_element(By.ID, "link").get_attribute("class") == "link live")
            self.wait(lambda d: all(
                c.find_element(By.CSS_SELECTOR, "[data-part=state]").text in ("Linked", "已连接")
                for c in self.cards()) and len(self.cards()) == ROOMS)

    def wait(self, condition, timeout=10):
        return WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(condition)

    def cards(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#rooms > li")

    def card(self, room):
        return self.driver.find_element(By.CSS_SELECTOR, f'li[data-room="{room}"]')

    def control(self, room, path):
        return self.card(room).find_element(By.CSS_SELECTOR, f'[data-path="{path}"]')

    def message(self):
        m = self.driver.find_element(By.ID, "message")
        return "" if not m.is_displayed() else m.text

    # --- tests -----------------------------------------------------------------------------

    def test_sign_in_keeps_the_token_for_the_session_only(self):
        self.open(token=None)
        self.sign_in("not-a-known-token-000000")
        self.wait(lambda d: "not known" in d.find_element(By.ID, "sign-in-error").text)
        self.assertFalse(self.driver.find_element(By.ID, "venue").is_displayed())
        self.sign_in(STAFF)
        store = self.driver.execute_script(
            "return [sessionStorage.getItem('kv90mix.panel.token'), JSON.stringify(localStorage)]")
        self.assertEqual(store[0], STAFF)
        self.assertNotIn(STAFF, store[1])
        self.assertIn("bar (staff)", self.driver.find_element(By.ID, "role").text)
        # A reload signs in again from the session, without typing.
        self.driver.refresh()
        self.wait(lambda d: len(self.cards()) == ROOMS)

    def test_slider_reaches_the_box_and_refusals_show_the_reason(self):
        self.open(size="phone")
        self.assertNotEqual(self.value("r1", "InC.gain"), 100)
        slider = self.control("r1", "InC.gain")
        slider.send_keys(Keys.END)  # the keyboard moves it as a finger would
        self.wait(lambda d: self.value("r1", "InC.gain") == 100)
        self.assertEqual(self.message(), "")

        # Beyond the cap of r0: refused with the reason, the slider back where the box is.
        self.assertIn("max 80", self.card("r0").text)
        capped = self.control("r0", "InC.gain")
        was = capped.get_attribute("value")
        capped.send_keys(Keys.END)
        self.wait(lambda d: "above the cap" in self.message())
        self.assertIn("Refused", self.message())
        self.wait(lambda d: capped.get_attribute("value") == was)
        self.assertEqual(self.value("r0", "InC.gain"), int(was))

        # Beyond the staff token's rights: refused by the controller, the box untouched.
        effect = self.control("r2", "effect.volume")
        self.assertIn("Installer only", self.card("r2").text)
        was = effect.get_attribute("value")
        effect.send_keys(Keys.HOME)
        self.wait(lambda d: "a staff token may not set this" in self.message())
        self.wait(lambda d: effect.get_attribute("value") == was)
        self.assertEqual(self.value("r2", "effect.volume"), int(was))

    def test_group_mute_and_a_change_made_elsewhere_show_live(self):
        self.open()
        for r in range(ROOMS):
            self.api("PATCH", f"/rooms/r{r}/params?raw=1", {"mute.all": 0})
        self.driver.find_element(By.ID, "group").send_keys("floor1")
        self.driver.find_element(By.ID, "group-mute").click()
        self.wait(lambda d: "floor1: 3 rooms changed" in self.message())
        for r in range(ROOMS):
            expected = 1 if r < 3 else 0
            self.assertEqual(self.value(f"r{r}", "mute.all"), expected, f"r{r}")
            self.assertEqual(self.control(f"r{r}", "mute.all").get_attribute("aria-pressed"),
                             "true" if expected else "false")

        # Made by another client: the page shows it without a reload, within a second.
        self.driver.execute_script("window.notReloaded = true")
        status, _ = self.api("PATCH", "/rooms/r3/params?raw=1", {"mic.volume": 42})
        self.assertEqual(status, 200)
        self.wait(lambda d: self.control("r3", "mic.volume").get_attribute("value") == "42",
                  timeout=1.0)
        self.assertTrue(self.driver.execute_script("return window.notReloaded === true"))

    def test_detail_view_draws_the_curve_the_controller_computes(self):
        self.open(token=INSTALLER)
        status, body = self.api("PATCH", "/rooms/r4/params",
                                {"InC.band.1.gain": "6dB"})
        self.assertEqual(status, 200, body)
        _, curve = self.api("GET", "/rooms/r4/curves/InC?points=240")
        peak = max(p[1] for p in curve["points"])
        self.assertAlmostEqual(peak, 6.0, delta=0.3)
        self.card("r4").find_element(By.CSS_SELECTOR, "[data-part=details]").click()
        canvas = self.wait(lambda d: d.find_element(
            By.CSS_SELECTOR, 'canvas[data-channel="InC"][data-drawn="240"]'))
        self.assertIn(f"to {peak:.1f} dB", canvas.get_attribute("aria-label"))
        # Drawn: the canvas holds more than its black background.
        lit = self.driver.execute_script(
            "const c = arguments[0], g = c.getContext('2d');"
            "const px = g.getImageData(0, 0, c.width, c.height).data; let n = 0;"
            "for (let i = 0; i < px.length; i += 4) if (px[i + 2] > 200 && px[i] < 120) ++n;"
            "return n;", canvas)
        self.assertGreater(lit, 100)
        self.driver.find_element(By.ID, "detail-close").click()
        self.wait(lambda d: d.switch_to.active_element.get_attribute("data-part") == "details")

    def test_screenshots_at_both_sizes_in_both_languages(self):
        if not ARGS.screenshots:
            self.skipTest("no --screenshots folder given")
        os.makedirs(ARGS.screenshots, exist_ok=True)
        for language in ("en", "zh"):
            for size in SIZES:
                self.open(size=size, language=language)
                self.wait(lambda d: all(m.get_attribute("aria-valuenow") is not None
                                        for m in d.find_elements(By.CSS_SELECTOR, ".meter")))
                time.sleep(0.6)  # a few level events
                self.driver.save_screenshot(
                    os.path.join(ARGS.screenshots, f"panel-{size}-{language}.png"))
        self.card("r4").find_element(By.CSS_SELECTOR, "[data-part=details]").click()
        self.wait(lambda d: d.find_element(By.CSS_SELECTOR,
                                           'canvas[data-channel="Out6"][data-drawn]'))
        self.driver.save_screenshot(os.path.join(ARGS.screenshots, "panel-detail-desktop-zh.png"))

    def test_zz_lost_stream_is_shown_and_retried(self):
        self.open()
        port = self.port
        stop(self.__class__.daemon)
        self.wait(lambda d: "Connection lost" in d.find_element(By.ID, "link").text)
        self.__class__.start_daemon(port)
        self.wait(lambda d: d.find_element(By.ID, "link").get_attribute("class") == "link live",
                  timeout=30)
        status, _ = self.api("PATCH", "/rooms/r3/params?raw=1", {"mic.volume": 17})
        self.assertEqual(status, 200)
        self.wait(lambda d: self.control("r3", "mic.volume").get_attribute("value") == "17",
                  timeout=2)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--daemon", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    parser.add_argument("--screenshots", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
