#!/usr/bin/env python3
"""The editor as a screen reader and a keyboard-only user meet it.

Starts its own X server (Xvfb on a free display), session bus and accessibility bus, a
simulated box on a free loopback port and the editor linked to it, then, over AT-SPI:
  - every page in Simplified Chinese and English: no focusable object without a name;
  - a language switch from the menu renames what a reader hears;
  - a band's frequency, Q and gain read from the plot agree with the band table;
  - keyboard only (key events through the X server): Tab reaches every focusable control of
    a page, and the band keys on the plot change the band, which the box then holds.
Everything it started is stopped at the end, whatever the outcome.
"""
import argparse
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

KEY_TAB, KEY_RIGHT, KEY_UP = 0xFF09, 0xFF53, 0xFF52
MIC_A = 1  # the page buttons, left to right: gain, mic A, mic B, music, main ... effect
PAGE_COUNT = 9


def fail(message):
    raise AssertionError(message)


def read_line(stream, timeout, what):
    ready, _, _ = select.select([stream], [], [], timeout)
    if not ready:
        fail(f"{what} did not start within {timeout} s")
    return stream.readline().decode().strip()


def language_table(path):
    """The first text of every key, as the editor looks it up."""
    texts, lines = {}, open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        key = lines[i]
        if key.startswith("SID_") and i + 1 < len(lines):
            texts.setdefault(key, lines[i + 1])
            i += 2
        else:
            i += 1
    return texts


def plain(text):
    """A caption without its mnemonic, as a reader is told it."""
    text = re.sub(r"\(&([^&])\)\s*$", "", text)
    return re.sub(r"&(.)", r"\1", text).strip()


class Session:
    """The processes of one run, stopped in reverse order."""

    def __init__(self):
        self.procs = []
        self.tmp = tempfile.TemporaryDirectory(prefix="kv90mix-atspi-")

    def start(self, args, env=None, **kw):
        p = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def stop(self, p):
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
                p.wait(5)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait()

    def close(self):
        for p in reversed(self.procs):
            self.stop(p)
        self.tmp.cleanup()


def start_desktop(s):
    """Xvfb on a display it picks itself, a session bus, and the accessibility bus."""
    r, w = os.pipe()
    s.start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r, "rb") as f:
        display = ":" + read_line(f, 20, "Xvfb")
    bus = s.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    address = read_line(bus.stdout, 20, "dbus-daemon")
    env = dict(os.environ, DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address,
               XDG_RUNTIME_DIR=s.tmp.name, HOME=s.tmp.name)
    launcher = next(p for p in ("/usr/libexec/at-spi-bus-launcher",
                                "/usr/lib/at-spi2-core/at-spi-bus-launcher") if os.path.exists(p))
    s.start([launcher, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
    os.environ.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address)
    return env


def start_sim(s, sim):
    p = s.start([sim, "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = read_line(p.stdout, 20, "kv90mix-sim")
    m = re.search(r"127\.0\.0\.1:(\d+)", line)
    if not m:
        fail(f"kv90mix-sim said {line!r}")
    return m.group(1)


def start_editor(s, editor, env, port, lang, run):
    e = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
             QT_ACCESSIBILITY="1", KV90MIX_LOOPBACK_ONLY="1", KV90MIX_INSTANCE=f"atspi-{run}")
    return s.start([editor, "--tcp", f"127.0.0.1:{port}", "--lang", lang], env=e,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def identity(acc):
    """An object's own path on the bus: it stays while scrolling moves the object."""
    return acc.path


def describe(acc):
    parent = acc.parent
    return f"{acc.getRoleName()} under {parent.getRoleName() if parent else '-'} " \
           f"{parent.name if parent else ''!r}"


class Reader:
    """The editor's window as AT-SPI shows it."""

    def __init__(self, app_name, texts):
        import pyatspi
        from gi.repository import GLib
        self.a, self.glib, self.texts = pyatspi, GLib, texts
        self.frame = self.wait(lambda: self.find_frame(app_name), 60, "the editor's window")

    def wait(self, probe, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                found = probe()
            except Exception:  # objects come and go while the window is built
                found = None
            if found:
                return found
            self.pump(0.1)
        fail(f"waited {timeout} s for {what}")

    def pump(self, seconds):
        end = time.monotonic() + seconds
        ctx = self.glib.MainContext.default()
        while time.monotonic() < end:
            if not ctx.iteration(False):
                time.sleep(0.01)

    def find_frame(self, app_name):
        for app in self.a.Registry.getDesktop(0):
            if app is not None and app.name == app_name:
                for w in app:
                    if w is not None and w.getRole() == self.a.ROLE_FRAME:
                        return w
        return None

    def showing(self, acc):
        return acc.getState().contains(self.a.STATE_SHOWING)

    def walk(self, root=None, into_hidden=False):
        """Every showing object under root (the window), depth first."""
        out, stack = [], [root or self.frame]
        while stack:
            acc = stack.pop()
            for i in range(acc.childCount - 1, -1, -1):
                child = acc.getChildAtIndex(i)
                if child is None or not (into_hidden or self.showing(child)):
                    continue
                out.append(child)
                stack.append(child)
        return out

    def text(self, key):
        return plain(self.texts[key])

    def button(self, name):
        roles = {self.a.ROLE_PUSH_BUTTON, self.a.ROLE_TOGGLE_BUTTON, self.a.ROLE_CHECK_BOX,
                 self.a.ROLE_RADIO_BUTTON}
        return next((o for o in self.walk() if o.getRole() in roles and o.name.strip() == name),
                    None)

    def page_buttons(self):
        """The page buttons: the button group in the top bar beside the link button."""
        link = self.button(self.text("SID_LINK")) or self.button(self.text("SID_UNLINK"))
        bar = link.parent
        buttons = [bar.getChildAtIndex(i) for i in range(bar.childCount)]
        roles = {self.a.ROLE_RADIO_BUTTON, self.a.ROLE_CHECK_BOX, self.a.ROLE_TOGGLE_BUTTON}
        buttons = [b for b in buttons if b is not None and b.getRole() in roles
                   and identity(b) != identity(link)]
        if len(buttons) != PAGE_COUNT:
            fail(f"found {len(buttons)} page buttons in the top bar")
        return buttons

    def show_page(self, index):
        def pressed():
            self.page_buttons()[index].queryAction().doAction(0)
            return self.page_buttons()[index].getState().contains(self.a.STATE_CHECKED)
        self.wait(pressed, 20, f"page {index} to show")
        self.pump(0.4)
        return self.page_buttons()[index].name.strip()

    def plot(self):
        prefix = self.text("SID_ACC_PLOT") + ":"
        return next((o for o in self.walk() if o.getRole() == self.a.ROLE_LIST
                     and o.name.startswith(prefix) and o.childCount > 0), None)

    def key(self, keysym, times=1):
        for _ in range(times):
            self.a.Registry.generateKeyboardEvent(keysym, None, self.a.KEY_SYM)
            self.pump(0.05)


def check_names(r, label):
    """Every page: each focusable object that shows has a name."""
    problems = []
    for page in range(PAGE_COUNT):
        state = r.page_buttons()[page].getState()
        if not (state.contains(r.a.STATE_SHOWING) and state.contains(r.a.STATE_ENABLED)):
            continue  # mic B's page while the microphones are linked
        name = r.show_page(page)
        for acc in r.walk():
            if acc.getState().contains(r.a.STATE_FOCUSABLE) and not acc.name.strip():
                problems.append(f"{label} {name}: nameless {describe(acc)}")
    return problems


def band_from_plot(r):
    """The plot's selected band: its index and its label, frequency, Q and gain texts."""
    band_format = r.texts["SID_ACC_BAND_ITEM"]
    plot = r.wait(r.plot, 20, "a plot with bands")
    pattern = re.escape(band_format)
    for n, group in (("1", r"(\S+)"), ("2", r"(.+?)"), ("3", r"(.+?)"), ("4", r"(.+)")):
        pattern = pattern.replace(re.escape("%" + n), group)
    items = [plot.getChildAtIndex(i) for i in range(plot.childCount)]
    selected = [i for i in items if i.getState().contains(r.a.STATE_SELECTED)]
    if len(selected) != 1:
        fail(f"the plot shows {len(selected)} selected bands")
    m = re.fullmatch(pattern, selected[0].name)
    if not m:
        fail(f"band text {selected[0].name!r} does not read as {band_format!r}")
    return items.index(selected[0]), m.groups()


def number(text):
    """The value of "1.00KHz", "29.8Hz", "4.00", "+0.5dB", "0dB" in Hz, plain or dB."""
    value = float(re.search(r"[-+]?\d+(\.\d+)?", text).group())
    return value * 1000 if text.upper().endswith("KHZ") else value


def check_band_reading(r):
    """The plot's selected band agrees with its row of the band table."""
    index, (label, freq, q, gain) = band_from_plot(r)
    table = next(o for o in r.walk() if o.getRole() == r.a.ROLE_TABLE)
    cells = [table.queryTable().getAccessibleAt(index, c).queryText() for c in (1, 2, 3)]
    shown = [c.getText(0, -1) for c in cells]
    for what, a, b in (("frequency", freq, shown[0]), ("Q", q, shown[1]), ("gain", gain, shown[2])):
        if abs(number(a) - number(b)) > 1e-6:
            fail(f"band {label}: plot says {what} {a}, table {b}")


def check_keyboard(r):
    """Tab reaches every focusable control of the mic A page; the plot's keys change its band."""
    r.show_page(MIC_A)
    expected = {identity(acc): f"{describe(acc)} {acc.name!r}" for acc in r.walk()
                if acc.getState().contains(r.a.STATE_FOCUSABLE)}
    focused = []
    r.a.Registry.registerEventListener(
        lambda e: e.detail1 and focused.append(e.source), "object:state-changed:focused")
    # A click on the status line (no control there) makes the window active, as a window
    # manager would; from then on only keys.
    frame = r.frame.queryComponent().getExtents(r.a.DESKTOP_COORDS)
    r.a.Registry.generateMouseEvent(frame.x + frame.width // 2, frame.y + frame.height - 3, "b1c")
    r.wait(lambda: r.frame.getState().contains(r.a.STATE_ACTIVE), 10, "the window to be active")
    reached, first = set(), None
    for _ in range(600):
        before = len(focused)
        r.key(KEY_TAB)
        r.wait(lambda: len(focused) > before, 5, "the focus to move on Tab")
        acc = focused[-1]
        # The plot is one stop; its band items take the focus within it.
        at = identity(acc.parent if acc.getRole() == r.a.ROLE_LIST_ITEM else acc)
        if at == first:
            break
        first = first or at
        reached.add(at)
    # A radio group is one stop too; the arrows move within it. Page Up and Page Down choose
    # the plot's band.
    radio_groups = {identity(o.parent) for o in focused if o.getRole() == r.a.ROLE_RADIO_BUTTON}
    for acc in r.walk():
        role = acc.getRole()
        if (role == r.a.ROLE_RADIO_BUTTON and identity(acc.parent) in radio_groups) or \
                (role == r.a.ROLE_LIST_ITEM and identity(acc.parent) in reached):
            reached.add(identity(acc))
    missing = [d for at, d in expected.items() if at not in reached]
    if missing:
        fail("Tab never reaches: " + "; ".join(missing[:10]))
    # Tab on to the plot, then move its band by keys alone: 3 steps up in frequency, 0.5 dB up.
    index, before = band_from_plot(r)
    on_plot = (r.a.ROLE_LIST, r.a.ROLE_LIST_ITEM)
    for _ in range(600):
        before_tab = len(focused)
        r.key(KEY_TAB)
        r.wait(lambda: len(focused) > before_tab, 5, "the focus to move on Tab")
        r.pump(0.1)
        if focused[-1].getRole() in on_plot:
            break
    else:
        fail("Tab never reaches the plot")
    r.key(KEY_RIGHT, 3)
    r.key(KEY_UP, 5)
    r.pump(0.5)
    index_after, after = band_from_plot(r)
    if index_after != index or after[1] == before[1]:
        fail(f"the frequency keys on the plot changed nothing: {before} -> {after}")
    if abs(number(after[3]) - number(before[3]) - 0.5) > 1e-6:
        fail(f"five steps up gave {before[3]} -> {after[3]}, not 0.5 dB more")
    return index, after


def box_band(cli, port, channel, band):
    """The band as the box holds it, in the texts the plot uses."""
    out = subprocess.run([cli, "--tcp", f"127.0.0.1:{port}", "get", f"{channel}.band.{band}.*"],
                         capture_output=True, text=True, timeout=30,
                         env=dict(os.environ, KV90MIX_LOOPBACK_ONLY="1"))
    if out.returncode != 0:
        fail(f"kv90mix get: {out.stderr.strip()}")
    values = {}
    for line in out.stdout.splitlines():  # "InA.band.3.gain = +0.5dB"
        path, _, value = line.partition("=")
        if value:
            values[path.strip().rsplit(".", 1)[-1]] = value.strip()
    return values


def run(args):
    texts = {lang: language_table(os.path.join(args.lang_dir, f"{name}.txt"))
             for lang, name in (("en", "English"), ("zh_CN", "ChineseGB"))}
    s = Session()
    problems = []
    try:
        env = start_desktop(s)
        port = start_sim(s, args.sim)
        for run_no, lang in enumerate(("zh_CN", "en")):
            editor = start_editor(s, args.editor, env, port, lang, run_no)
            r = Reader("KV-90MIX Editor", texts[lang])
            # Linked: the box's values are on screen.
            r.wait(lambda: r.button(r.text("SID_LINK")), 30, "the link to the box")
            problems += check_names(r, lang)
            r.show_page(MIC_A)
            check_band_reading(r)
            if lang == "zh_CN":
                # The language menu renames what a reader hears: the plot, its bands, the table.
                controls = lambda: {o.name for o in r.walk() if o.name and (
                    o.getState().contains(r.a.STATE_FOCUSABLE)
                    or o.getRole() in (r.a.ROLE_LIST_ITEM, r.a.ROLE_TABLE))}
                chinese = controls()
                item = next(o for o in r.walk(into_hidden=True)
                            if o.getRole() == r.a.ROLE_MENU_ITEM
                            and o.name == plain(texts["zh_CN"]["SID_ENGLISH"]))
                item.queryAction().doAction(0)
                r.texts = texts["en"]
                r.wait(r.plot, 20, "the plot renamed in English")
                check_band_reading(r)
                english = controls()
                kept = [n for n in chinese & english if re.search(r"[\u4e00-\u9fff]", n)]
                if kept:
                    fail(f"still Chinese after the switch to English: {kept[:10]}")
            else:
                index, after = check_keyboard(r)
                s.stop(editor)  # the box takes one client: the editor makes way
                held = box_band(args.cli, port, "InA", index + 1)
                if (held.get("freq"), held.get("q"), held.get("gain")) != after[1:]:
                    fail(f"the box holds {held}, the plot showed {after}")
            s.stop(editor)
    finally:
        s.close()
    if problems:
        fail("\n".join(problems[:40]) + (f"\n... {len(problems)} in all" if len(problems) > 40 else ""))


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--editor", required=True)
    p.add_argument("--sim", required=True)
    p.add_argument("--cli", required=True)
    p.add_argument("--lang-dir", required=True)
    args = p.parse_args()
    try:
        run(args)
    except AssertionError as e:
        print(f"FAILED: {e}", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
