#!/usr/bin/python3
"""End-to-end checks of the installation: one click on 图形按钮1 of
PemrixSetup.exe (win64 build) under wine64 in Xvfb, then the folder behind
drive D:, the desktop shortcut (read back with lnkinfo) and the started
product, all checked from Linux. Where the installation fails (no drive D:,
a full drive D:, a desktop that takes no shortcut, no desktop folder, a
file named D:\\Pemrix, a reinstall while the product runs), the message box
that the installer
shows is read with window_probe and answered with Return. A click that must
land at a given moment (during the parse, during the wait) is shown to have
landed there: the installer still ran after it, and the result is one that
the click alone brings about.

    install_acceptance.py --setup EXE --probe EXE --prefix DIR --wine-run PATH
                          --resources DIR --work DIR --listing FILE --marker-dll DLL CHECK
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell"))

from gui_acceptance import (BUTTON, CLOSE_BUTTON, Failure, Session, Skipped, check, run_check,  # noqa: E402
                            wait_button_shows, wait_until, xdotool)
from check_shortcuts import header_values, lnkinfo_fields  # noqa: E402

PROGRAM = "D:\\Pemrix\\Pemrix.exe"

# What the message box says when nothing was installed, and when the files
# were installed but something after them failed; the problems follow.
NOT_INSTALLED = "Pemrix could not be installed in D:\\Pemrix.\r\n\r\n"
PARTLY_INSTALLED = "Pemrix was installed in D:\\Pemrix, but not everything worked.\r\n\r\n"

# The system's error for each failure that the checks bring about, as Wine
# reports it.
SYSTEM_ERROR = {
    # ERROR_FILE_NOT_FOUND: Wine's CreateDirectory on a drive that is not
    # there; Windows says ERROR_PATH_NOT_FOUND (3).
    "no drive D:": 2,
    "full drive D:": 112,  # ERROR_DISK_FULL
}

IDOK = 1

# The installer's wait after it has started the product, in seconds. The
# wait begins after the product's process is created; the installer's tick
# count moves in steps of up to 16 ms, so its own end comes no sooner than
# WAIT_ENDS_AFTER seconds after that. An end that a click brings about must
# come well before that: within CLICK_ENDS_WITHIN seconds.
WAIT = 2.0
WAIT_ENDS_AFTER = WAIT - 0.1
CLICK_ENDS_WITHIN = WAIT - 0.5

# The last line of a box whose file could not be replaced while Pemrix runs.
CLOSE_PEMRIX = "\r\nIf Pemrix or Pemrix Update is running, close it and start the installer again."


class InstallSession(Session):
    """A run of the installer in a run folder that may outlive it: a second
    session in the same folder installs over the first."""

    def __init__(self, args, name, fresh=True, drive_d=True, extra_env=None, before_start=None):
        env = dict(extra_env or {})
        if not drive_d:
            env["PEMRIX_DRIVE_D"] = "none"
        super().__init__(args, name, fresh=fresh, extra_env=env, before_start=before_start)

    @property
    def d_dir(self):
        return os.path.join(self.run_dir, "run", "d")

    @property
    def desktop(self):
        return os.path.join(self.run_dir, "run", "desktop")

    def click_install(self, main):
        xdotool("mousemove", main[0] + BUTTON[0] + BUTTON[2] // 2, main[1] + BUTTON[1] + BUTTON[3] // 2)
        time.sleep(0.3)
        xdotool("click", 1)

    def message_box(self):
        """The probe's view of the installer's message box: 'count' and
        'enabled' ({'main': bool, 'strip': bool}) always; with a box also
        'rect', 'owner', 'caption', 'text', 'icon' (a rectangle or None),
        'buttons' (the control ids of its push buttons) and 'foreground'
        (box, main, strip, other or none)."""
        _, out = self.probe("box")
        box = {}
        for line in out.splitlines():
            key, _, value = line.partition(" ")
            if key == "box":
                box["count"] = int(value)
            elif key == "rect":
                box[key] = tuple(int(v) for v in value.split())
            elif key == "icon":
                box[key] = None if value == "none" else tuple(int(v) for v in value.split())
            elif key in ("owner", "foreground"):
                box[key] = value
            elif key in ("caption", "text"):
                box[key] = unescape(value)
            elif key == "buttons":
                box[key] = [int(v) for v in value.split()]
            elif key == "enabled":
                words = value.split()
                box[key] = {role: state == "1" for role, state in zip(words[::2], words[1::2])}
        check("count" in box and "enabled" in box, f"window_probe box answered {out!r}")
        return box

    def reason(self, code):
        """The text that the message box gives for a system error `code`:
        the system's own text, then the code."""
        status, out = self.probe("reason", code_text(code))
        check(status == 0, f"the system has no text for error {code_text(code)}")
        return unescape(out.rstrip("\r\n")) + f" (error {code_text(code)})"


def unescape(text):
    """A text as window_probe prints it on one line, with its line breaks."""
    return re.sub(r"\\(.)", lambda m: {"\\": "\\", "r": "\r", "n": "\n", "t": "\t"}[m.group(1)], text)


def code_text(code):
    """An error code as the message box writes it: HRESULTs in hex."""
    return f"0x{code:08X}" if code > 0xFFFF else str(code)


def boot_clock():
    """Now, on the clock that Linux gives the start of a process in."""
    return time.clock_gettime(time.CLOCK_BOOTTIME)


def started_at(pid):
    """When the Linux process `pid` was created, on boot_clock()."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return int(fields[19]) / os.sysconf("SC_CLK_TCK")


class Watch:
    """window_probe watch, running beside the installer from before the
    click: when (boot_clock()) it saw each event of the installer's windows,
    'ready', 'box' and 'hidden' (the program began to end), and 'product',
    the product's window shown."""

    def __init__(self, session, seconds=120):
        self.proc = subprocess.Popen([session.wine, session.args.probe, "watch", str(seconds * 1000)],
                                     env=session.probe_env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True)
        self.seen = {}
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.seen.setdefault(line.strip(), boot_clock())

    def at(self, event, timeout):
        """When `event` was seen; waits for it up to `timeout` seconds."""
        wait_until(f"window_probe watch to see {event!r} (seen: {sorted(self.seen)})", lambda: self.seen.get(event),
                   timeout=timeout, interval=0.02)
        return self.seen[event]

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()


def wine_prefix_of(pid):
    """The WINEPREFIX a process runs in, None when it cannot be read."""
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            variables = f.read().split(b"\0")
    except OSError:
        return None
    for variable in variables:
        if variable.startswith(b"WINEPREFIX="):
            return os.fsdecode(variable[len(b"WINEPREFIX="):])
    return None


def product_processes(args):
    """Process ids of running copies of the installed product in this run's
    Wine prefix; other test runs on the machine have products of their own."""
    prefix = os.path.realpath(args.prefix)
    out = subprocess.run(["ps", "-eo", "pid=,args="], capture_output=True, text=True).stdout
    pids = []
    for line in out.splitlines():
        pid, _, command = line.strip().partition(" ")
        if command.strip().lower().startswith(PROGRAM.lower()) and wine_prefix_of(pid) == prefix:
            pids.append(int(pid))
    return pids


def end_products(args):
    for pid in product_processes(args):
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
    wait_until("the product to end", lambda: not product_processes(args), timeout=10)


def listing(args):
    """(entry name, source file) in package order."""
    with open(args.listing, encoding="utf-8") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f if line.strip()]


def installed_files(d_dir):
    root = os.path.join(d_dir, "Pemrix")
    found = []
    for folder, _, files in os.walk(root):
        for name in files:
            found.append(os.path.relpath(os.path.join(folder, name), root).replace("/", "\\"))
    return sorted(found)


def check_installed_tree(args, d_dir):
    entries = listing(args)
    check(len(entries) == 13, f"the package lists {len(entries)} entries")
    expected = sorted(name for name, _ in entries)
    found = installed_files(d_dir)
    check(found == expected, f"installed files {found}, expected {expected}")
    check(sum(1 for name in found if name.startswith("TTF\\")) == 7, "7 files in TTF")
    for name, source in entries:
        with open(os.path.join(d_dir, "Pemrix", *name.split("\\")), "rb") as installed, open(source, "rb") as made:
            check(installed.read() == made.read(), f"{name} differs from {source}")


def check_shortcut(desktop):
    links = sorted(os.listdir(desktop))
    check(links == ["Pemrix.lnk"], f"desktop holds {links}, expected ['Pemrix.lnk']")
    path = os.path.join(desktop, "Pemrix.lnk")
    fields, report = lnkinfo_fields(path)
    want = {"Local path": PROGRAM, "Working directory": "D:\\Pemrix\\", "Icon location": PROGRAM,
            "Icon index": "0"}
    for key, value in want.items():
        check(fields.get(key) == value, f"lnkinfo {key!r} is {fields.get(key)!r}, expected {value!r}:\n{report}")
    header = header_values(path)
    check(header is not None and header["show command"] == 0, f"window style {header}, expected 0 as written")


def install_once(args, session, main):
    """Clicks the install button and waits for the installer to end with 0;
    gives the wall-clock time at which its end was seen."""
    session.click_install(main)
    # xdotool returns before the installer has taken the click, so a single
    # screenshot races it. The button stays disabled until the end, two
    # seconds and more: look until it shows so.
    try:
        wait_button_shows(session, "DisabledPicture", main)
    except Failure as failure:
        raise Failure(f"after the click: {failure}")
    wait_until("the product to start", lambda: product_processes(args), timeout=60, interval=0.1)
    code = session.exit_code(60)
    ended = time.time()
    check(code == 0, f"exit code {code}, expected 0")
    return ended


def start_installing(session, watch):
    """Clicks the install button once the windows are up and `watch` sees
    them, and waits until the product has started, that is until the
    installer is in its wait or about to enter it; gives MainWindow's
    rectangle and when (boot_clock()) the product's process was created.
    The wait begins after that: an end that comes from the wait's own end
    begins WAIT_ENDS_AFTER seconds after it or later."""
    main = session.started()["main"]
    watch.at("ready", 30)
    session.click_install(main)
    products = wait_until("the product to start", lambda: product_processes(session.args), timeout=60, interval=0.05)
    return main, started_at(products[0])


def close_centre(main):
    """The screen point at the middle of the strip's close button."""
    x, y, w, h = CLOSE_BUTTON
    return main[0] + x + w // 2, main[1] + y + h // 2


def click_close(session, main):
    """A click on the strip's close button; gives a time (boot_clock()) that
    it was not made before."""
    xdotool("mousemove", *close_centre(main))
    before = boot_clock()
    xdotool("click", 1)
    return before


# ------------------------------------------------------------------ checks
def check_install(args):
    end_products(args)
    with InstallSession(args, "install") as s:
        main = s.started()["main"]
        ended = install_once(args, s, main)
        # The shortcut file is saved before the shell open and the 2000 ms
        # wait, and the end is seen after them: the time between the two
        # holds the whole wait.
        saved = os.stat(os.path.join(s.desktop, "Pemrix.lnk")).st_mtime
        check(ended - saved >= 1.9, f"the installer ended {ended - saved:.2f} s after it saved the shortcut: "
                                    "its wait lasted less than 1.9 s")
        print(f"the installer ended {ended - saved:.2f} s after it saved the shortcut")
        check_installed_tree(args, s.d_dir)
        check_shortcut(s.desktop)
        products = product_processes(args)
        check(len(products) == 1, f"{len(products)} copies of the product run, expected 1")
        end_products(args)


def check_reinstall(args):
    end_products(args)
    with InstallSession(args, "reinstall") as s:
        install_once(args, s, s.started()["main"])
    end_products(args)
    # Spoil what the first installation left: a second one puts it right.
    spoiled = os.path.join(s.d_dir, "Pemrix", "UpdateLog.txt")
    with open(spoiled, "wb") as f:
        f.write(b"spoiled")
    with open(os.path.join(s.desktop, "Pemrix.lnk"), "wb") as f:
        f.write(b"not a shortcut")
    with InstallSession(args, "reinstall", fresh=False) as again:
        install_once(args, again, again.started()["main"])
        check_installed_tree(args, again.d_dir)
        check_shortcut(again.desktop)
    end_products(args)




def shortcut_problem(session, box_text, case):
    """The Windows error code of the shortcut problem that the box reads,
    after checking the box's text around it."""
    status, desktop = session.probe("desktop")
    check(status == 0, "the probe could not tell the desktop folder")
    shortcut = desktop.strip().rstrip("\\") + "\\Pemrix.lnk"
    problem = PARTLY_INSTALLED + f"The desktop shortcut {shortcut} could not be made: "
    coded = re.fullmatch(re.escape(problem) + r".*\(error (0x[0-9A-F]{8}|[0-9]+)\)", box_text, re.S)
    check(coded, f"{case}: the box reads {box_text!r}, expected {problem!r}, a reason and its code")
    code = int(coded.group(1), 0)
    check(code != 0, f"{case}: the box gives the error code 0")
    want = problem + session.reason(code)
    check(box_text == want, f"{case}: the box reads {box_text!r}, expected {want!r}")
    return code


def product_started_now(args):
    """The Linux process id of the installed product in this run's Wine
    prefix, found by a scan of /proc (faster than ps), or None."""
    prefix = os.path.realpath(args.prefix)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read().split(b"\0")[0].decode("utf-8", "replace")
        except OSError:
            continue
        if command.lower() == PROGRAM.lower() and wine_prefix_of(entry) == prefix:
            return int(entry)
    return None


def hold_product(session, watch):
    """Stops the product's process as soon as it exists, before it shows its
    window; gives its process id and when it was created (boot_clock()), or
    None when `watch` saw its window: held too late."""
    pid = wait_until("the product to start", lambda: product_started_now(session.args), timeout=60,
                     interval=0.005)
    os.kill(pid, signal.SIGSTOP)
    # The watch looks every 10 ms.
    time.sleep(0.05)
    if "product" in watch.seen:
        os.kill(pid, signal.SIGCONT)
        return None
    return pid, started_at(pid)


def request_close(session, main):
    """The system's close request to MainWindow, as the taskbar button's
    Close sends it; gives a time (boot_clock()) that it was not sent
    before."""
    before = boot_clock()
    status, _ = session.probe("close", "main")
    check(status == 0, "the close request could not be sent to MainWindow")
    return before


def check_close_during_wait(args):
    """The strip's close button, or the system's close request to MainWindow,
    during the wait ends the installer there, before the wait would have: at
    once with 0 when nothing failed; with the message box at once, then 2,
    when the shortcut could not be made. Either is seen less than
    CLICK_ENDS_WITHIN seconds after the product's process was created; what
    came from the wait's own end would come after WAIT_ENDS_AFTER. The
    product is held (stopped) across the click, so that it shows its window
    after the click: the box must come after that window, in front of it."""
    cases = [
        # name, what stands where the desktop should be (made by), how the
        # end is asked for, exit code
        ("close-during-wait", None, None, click_close, 0),
        ("close-during-wait-desktop-refused", "desktop-file", refusing_file, click_close, 2),
        ("close-request-during-wait-desktop-refused", "desktop-file", refusing_file, request_close, 2),
    ]
    for name, desktop, make, ask, expected_code in cases:
        for attempt in range(1, 4):
            if close_during_wait(args, name, desktop, make, ask, expected_code):
                break
            print(f"{name}: the product's window was up before it could be held (try {attempt})")
        else:
            raise Failure(f"{name}: the product's window was up before it could be held, 3 times")


def close_during_wait(args, name, desktop, make, ask, expected_code):
    """One case of check_close_during_wait; False when the product could not
    be held before it showed its window."""
    end_products(args)
    env = {"PEMRIX_DESKTOP": os.path.join(args.work, name, "run", desktop)} if desktop else {}
    with InstallSession(args, name, extra_env=env, before_start=make) as s, Watch(s) as watch:
        main = s.started()["main"]
        watch.at("ready", 30)
        s.click_install(main)
        held = hold_product(s, watch)
        if held is None:
            return False
        pid, created = held
        try:
            check("hidden" not in watch.seen and s.proc.poll() is None,
                  f"{name}: the installer ended before the close was asked for")
            asked = ask(s, main)
        finally:
            os.kill(pid, signal.SIGCONT)
        # What the click brings about: the end, or the box before it.
        event, what = ("hidden", "the installer began to end") if expected_code == 0 else ("box", "the box came")
        seen = watch.at(event, 20)
        print(f"{name}: asked {asked - created:.2f} s after the product started; "
              f"{what} {seen - asked:.2f} s after that")
        check(seen - created < CLICK_ENDS_WITHIN,
              f"{name}: {what} {seen - created:.2f} s after the product started, not well before its "
              f"{WAIT:.0f} s wait would have ended: the close did not bring it about")
        if expected_code == 0:
            code = s.exit_code(20)
            check(code == 0, f"{name}: exit code {code}, expected 0")
        else:
            box = wait_for_box(s)
            # The product shows its window after it was let go; the box,
            # which came after that, stays in front of it.
            watch.at("product", 20)
            time.sleep(0.5)
            front = s.message_box().get("foreground")
            check(front == "box", f"{name}: once the product's window is up, the foreground window is {front}, "
                                  "not the box")
            shortcut_problem(s, box["text"], name)
            check_error_box(s, main, box)
            dismiss_box(s, expected_code)
        check_installed_tree(args, s.d_dir)
        check(len(product_processes(args)) == 1, f"{name}: the started product did not stay")
        end_products(args)
    return True


def installer_processes(session):
    """Linux process ids of the installer's own process (not the wrapper
    script that started it)."""
    out = subprocess.run(["ps", "-eo", "pid=,sid=,args="], capture_output=True, text=True).stdout
    pids = []
    for line in out.splitlines():
        pid, sid, *command = line.split()
        if int(sid) == session.proc.pid and command and command[0].lower().endswith("pemrixsetup.exe"):
            pids.append(int(pid))
    return pids


def click_while_stopped(session, main, points):
    """Clicks at each point (MainWindow coordinates) while the installer's
    process is stopped, then lets it go on: it finds the clicks queued
    together, so each later click is taken by the first message processing
    that runs after the earlier one."""
    pids = installer_processes(session)
    check(pids, "the installer's process was not found")
    first = points[0]
    xdotool("mousemove", main[0] + first[0], main[1] + first[1])
    time.sleep(0.3)
    for pid in pids:
        os.kill(pid, signal.SIGSTOP)
    try:
        for x, y in points:
            xdotool("mousemove", main[0] + x, main[1] + y)
            xdotool("click", 1)
    finally:
        for pid in pids:
            os.kill(pid, signal.SIGCONT)


def check_close_during_parse(args):
    install = (BUTTON[0] + BUTTON[2] // 2, BUTTON[1] + BUTTON[3] // 2)
    close = (CLOSE_BUTTON[0] + CLOSE_BUTTON[2] // 2, CLOSE_BUTTON[1] + CLOSE_BUTTON[3] // 2)
    end_products(args)
    # Without the close click, a click taken this way installs: the close
    # click below meets a running installation.
    with InstallSession(args, "click-while-stopped") as s:
        click_while_stopped(s, s.started()["main"], [install])
        wait_until("the product to start", lambda: product_processes(args), timeout=60, interval=0.1)
        code = s.exit_code(60)
        check(code == 0, f"exit code {code}, expected 0")
        check_installed_tree(args, s.d_dir)
    end_products(args)
    # The click on the install button starts the handler, whose first
    # message processing is the parse's: the close click ends the program
    # there, before the folder, the files or the shortcut are made.
    with InstallSession(args, "close-during-parse") as s:
        click_while_stopped(s, s.started()["main"], [install, close])
        code = s.exit_code(20)
        check(code == 0, f"exit code {code}, expected 0")
        written = os.listdir(s.d_dir)
        check(written == [], f"the folder behind D: holds {written}")
        links = os.listdir(s.desktop)
        check(links == [], f"the desktop holds {links}")
        check(not product_processes(args), "the product started")


def check_second_click(args):
    """Clicks on the disabled install button during the wait: they reach the
    button while the installer runs and change nothing."""
    end_products(args)
    with InstallSession(args, "second-click") as s, Watch(s) as watch:
        main, created = start_installing(s, watch)
        centre = (main[0] + BUTTON[0] + BUTTON[2] // 2, main[1] + BUTTON[1] + BUTTON[3] // 2)
        for _ in range(3):
            xdotool("click", 1)
            time.sleep(0.1)
        clicked = boot_clock()
        # After the clicks the installer's button is under the pointer, in
        # front of the product's window (its windows stay shown while it
        # ends, so this alone does not show that it still ran).
        status, under = s.probe("at", *map(str, centre))
        check(status == 0 and under.strip() == "button",
              f"after the clicks, the point {centre} shows {under.strip()!r}, not the install button")
        wait_button_shows(s, "DisabledPicture", main)
        ended = watch.at("hidden", 30)
        print(f"the clicks were over {clicked - created:.2f} s after the product started; "
              f"the installer began to end {ended - created:.2f} s after it")
        # The watch sees the end within some 10 ms.
        check(ended - clicked > 0.05, f"the installer began to end {ended - clicked:.2f} s after the clicks were "
                                      "over: they did not all come while it ran")
        check(ended - created >= WAIT_ENDS_AFTER,
              f"the installer began to end {ended - created:.2f} s after the product started: the clicks cut its "
              f"{WAIT:.0f} s wait short")
        code = s.exit_code(30)
        check(code == 0, f"exit code {code}, expected 0")
        products = product_processes(args)
        check(len(products) == 1, f"{len(products)} copies of the product run: a second installation started")
        check_installed_tree(args, s.d_dir)
        check_shortcut(s.desktop)
        end_products(args)


# ------------------------------------------------------------ message box
# On the desktop before the installer runs: a failed installation leaves it
# as it was.
PLANTED_SHORTCUT = b"L\0\0\0a shortcut that was on the desktop before the installer ran\n"


def plant_shortcut(run):
    desktop = os.path.join(run, "desktop")
    os.makedirs(desktop, exist_ok=True)
    with open(os.path.join(desktop, "Pemrix.lnk"), "wb") as f:
        f.write(PLANTED_SHORTCUT)


def check_desktop_kept(desktop):
    links = sorted(os.listdir(desktop))
    check(links == ["Pemrix.lnk"], f"desktop holds {links}, expected the Pemrix.lnk that was there")
    with open(os.path.join(desktop, "Pemrix.lnk"), "rb") as f:
        kept = f.read()
    check(kept == PLANTED_SHORTCUT, f"the desktop's Pemrix.lnk was replaced: {kept[:40]!r}...")


def wait_for_box(session):
    """Waits for the installer's message box; gives the probe's view and
    keeps a screenshot of it as message-box-NAME.png in the work folder."""
    def up():
        ended = session.proc.poll()
        if ended is not None:
            raise Failure(f"the installer ended with exit code {ended} and showed no message box")
        box = session.message_box()
        return box if box["count"] and box.get("text") else None

    box = wait_until("the installer's message box", up, timeout=60, interval=0.3)
    print(f"message box {box.get('caption')!r}: {box['text']!r}")
    session.screenshot()
    shutil.copy(os.path.join(session.run_dir, f"shot{session.shots:02d}.png"),
                os.path.join(session.args.work, f"message-box-{session.name}.png"))
    return box


def covers(rect, point):
    x, y, w, h = rect
    return x <= point[0] < x + w and y <= point[1] < y + h


def red_share(shot, rect):
    """The share of clearly red pixels in a rectangle of the screen."""
    x, y, w, h = rect
    pixels = list(shot.crop((x, y, x + w, y + h)).getdata())
    return sum(1 for r, g, b in pixels if r > 150 and g < 100 and b < 100) / len(pixels)


def check_error_box(session, main, box):
    """What every failure's box shares: Windows' own box, owned by
    MainWindow, caption "Pemrix", only an OK button and the error icon; the
    installer's windows disabled, so that a click on the strip's close
    button does not end the program while the box is up."""
    check(box["count"] == 1, f"{box['count']} message boxes are up")
    check(box["caption"] == "Pemrix", f"the box's caption is {box['caption']!r}, expected 'Pemrix'")
    check(box["owner"] == "main", f"the box's owner is {box['owner']}, expected MainWindow")
    check(box["buttons"] == [IDOK], f"the box's buttons have the ids {box['buttons']}, expected only OK ({IDOK})")
    check(box["icon"] is not None, "the box shows no icon")
    check(box["enabled"] == {"main": False, "strip": False},
          f"while the box is up, enabled: {box['enabled']}; expected both windows disabled")

    close = close_centre(main)
    # Centred on MainWindow, a box of a few lines stays below the strip.
    check(not covers(box["rect"], close), f"the box at {box['rect']} covers the strip's close button at {close}")
    shot = session.screenshot()
    red = red_share(shot, box["icon"])
    check(red > 0.2, f"the box's icon at {box['icon']} is {red:.0%} red: not the error icon "
                     f"(shot{session.shots:02d}.png)")

    xdotool("mousemove", *close)
    time.sleep(0.3)
    xdotool("click", 1)
    time.sleep(2)
    ended = session.proc.poll()
    check(ended is None, f"a click on the strip's close button ended the installer (exit code {ended}) "
                         "while the box was up")
    after = session.message_box()
    check(after["count"] == 1 and after.get("text") == box["text"],
          f"after a click on the strip's close button the box is gone: {after}")


def dismiss_box(session, expected_code):
    """Presses Return, as a person answers the box, and checks the exit code.
    The box is the active window, in front of everything: the keys go to it."""
    foreground = session.message_box().get("foreground")
    check(foreground == "box", f"while the box is up, the foreground window is {foreground}, not the box")
    xdotool("key", "Return")
    pressed = time.monotonic()
    try:
        code = session.exit_code(20)
    except Failure:
        raise Failure(f"Return did not end the installer; the probe sees {session.message_box()}")
    print(f"the installer ended {time.monotonic() - pressed:.2f} s after Return, exit code {code}")
    check(code == expected_code, f"exit code {code}, expected {expected_code}")


def check_no_drive_d(args):
    end_products(args)
    with InstallSession(args, "no-drive-d", drive_d=False, before_start=plant_shortcut) as s:
        main = s.started()["main"]
        s.click_install(main)
        box = wait_for_box(s)
        want = NOT_INSTALLED + "The folder D:\\Pemrix could not be made: " + s.reason(SYSTEM_ERROR["no drive D:"])
        check(box["text"] == want, f"the box reads {box['text']!r}, expected {want!r}")
        check_error_box(s, main, box)
        check(not product_processes(args), "a product started without drive D:")
        check_desktop_kept(s.desktop)
        dismiss_box(s, 1)
        leftovers = os.listdir(s.d_dir)
        check(leftovers == [], f"without drive D: the folder behind it holds {leftovers}")
        check(not product_processes(args), "a product started without drive D:")
        check_desktop_kept(s.desktop)


# Smaller than the package: the drive fills up during the extraction.
FULL_DRIVE_BYTES = 2 * 1024 * 1024


def mounted(path):
    return subprocess.run(["mountpoint", "-q", path]).returncode == 0


def unmount(path):
    if not mounted(path):
        return
    # Lazily if something still holds a file there.
    if subprocess.run(["umount", path]).returncode != 0:
        subprocess.run(["umount", "-l", path], check=True)


def check_full_drive_d(args):
    entries = listing(args)
    names = [name for name, _ in entries]
    sources = dict(entries)
    size = sum(os.path.getsize(source) for _, source in entries)
    check(size > FULL_DRIVE_BYTES, f"the package's {size} bytes fit on a drive of {FULL_DRIVE_BYTES} bytes")
    if not shutil.which("mount"):
        raise Skipped("no mount command to make a small drive D:")
    end_products(args)
    name = "full-drive-d"
    d_dir = os.path.join(args.work, name, "run", "d")
    unmount(d_dir)  # left by an interrupted run

    def mount_small_drive(run):
        plant_shortcut(run)
        os.makedirs(d_dir, exist_ok=True)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={FULL_DRIVE_BYTES}", "pemrix-full-d", d_dir],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise Skipped(f"a small file system cannot be mounted on {d_dir} here: {done.stderr.strip()}")

    try:
        with InstallSession(args, name, before_start=mount_small_drive) as s:
            main = s.started()["main"]
            s.click_install(main)
            box = wait_for_box(s)
            named = re.fullmatch(re.escape(NOT_INSTALLED + "The file D:\\Pemrix\\") + r"(.+?) could not be written: .*",
                                 box["text"], re.S)
            check(named, f"the box reads {box['text']!r}, expected it to name a file that could not be written")
            failed = named.group(1)
            want = (NOT_INSTALLED + f"The file D:\\Pemrix\\{failed} could not be written: "
                    + s.reason(SYSTEM_ERROR["full drive D:"]))
            check(box["text"] == want, f"the box reads {box['text']!r}, expected {want!r}")
            check(failed in names, f"the box names {failed!r}, which is no entry of the package")
            check_error_box(s, main, box)
            check(not product_processes(args), "the product started")
            check_desktop_kept(s.desktop)
            dismiss_box(s, 1)

            top = os.listdir(s.d_dir)
            check(set(top) <= {"Pemrix"}, f"the folder behind D: holds {top}")
            installed = installed_files(s.d_dir)
            strays = [f for f in installed if f not in sources]
            check(not strays, f"D:\\Pemrix holds files that are no entries of the package: {strays}")
            for entry in installed:
                with open(os.path.join(s.d_dir, "Pemrix", *entry.split("\\")), "rb") as f, \
                        open(sources[entry], "rb") as made:
                    check(f.read() == made.read(), f"{entry} is installed, but differs from {sources[entry]}")
            check(failed not in installed, f"{failed}, which could not be written, is installed")
            missing = [n for n in names[:names.index(failed)] if n not in installed]
            check(not missing, f"the box names {failed}, but entries before it are missing: {missing}")
            print(f"installed before the drive was full: {installed}; the box names {failed}")
            check(not product_processes(args), "the product started")
            check_desktop_kept(s.desktop)
    finally:
        unmount(d_dir)


def refusing_file(run):
    with open(os.path.join(run, "desktop-file"), "wb") as f:
        f.write(b"a file where the desktop folder should be\n")


# What stands where the desktop folder should be; each refuses the shortcut
# with an error of its own.
REFUSING_DESKTOPS = [
    # name, the Linux path given to the desktop (in the run folder if
    # relative), made by
    # /proc/1/fdinfo takes no new file, not even from root.
    ("a folder that takes no file", "/proc/1/fdinfo", None),
    ("a file", "desktop-file", refusing_file),
]


def check_desktop_refused(args):
    codes = {}
    for case, place, make in REFUSING_DESKTOPS:
        end_products(args)
        name = "desktop-refused-" + case.replace(" ", "-")
        place = os.path.join(args.work, name, "run", place)
        with InstallSession(args, name, extra_env={"PEMRIX_DESKTOP": place}, before_start=make) as s:
            main = s.started()["main"]
            s.click_install(main)
            box = wait_for_box(s)
            wait_until("the product to start", lambda: product_processes(args), timeout=30, interval=0.1)
            code = shortcut_problem(s, box["text"], case)
            check_error_box(s, main, box)
            # The product's window came up during the wait; the box comes
            # after it, in front.
            dismiss_box(s, 2)
            check_installed_tree(args, s.d_dir)
            products = product_processes(args)
            check(len(products) == 1, f"{case}: {len(products)} copies of the product run, expected 1")
            end_products(args)
            print(f"{case}: the shortcut was refused with error {code_text(code)}")
            codes[case] = code
    check(len(set(codes.values())) == len(codes), f"the same error for every refused shortcut: {codes}; "
                                                  "the system's own error was lost")


def downloaded_copy(args, name):
    """A fresh folder "downloads" in the work folder of the check `name`,
    holding a copy of the installer as a browser leaves it; gives the folder
    and the arguments that start that copy."""
    folder = os.path.join(args.work, name, "downloads")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    setup = os.path.join(folder, "PemrixSetup.exe")
    shutil.copyfile(args.setup, setup)
    return folder, argparse.Namespace(**{**vars(args), "setup": setup})


# In the folder that the installer was downloaded to: a file of the user's
# under the shortcut's name.
USERS_SHORTCUT = b"a file of the user's, beside the downloaded installer\n"


def check_no_desktop(args):
    """No desktop folder (it was removed, or moved where it is gone): the
    product is installed and started, no shortcut is made anywhere, not
    beside the installer either, where a file of the user's has its name,
    and the box tells that the desktop folder could not be found."""
    end_products(args)
    name = "no-desktop"
    shutil.rmtree(os.path.join(args.work, name), ignore_errors=True)
    downloads, copy = downloaded_copy(args, name)
    with open(os.path.join(downloads, "Pemrix.lnk"), "wb") as f:
        f.write(USERS_SHORTCUT)
    gone = os.path.join(args.work, name, "run", "desktop-that-is-gone")
    with InstallSession(copy, name, fresh=False, extra_env={"PEMRIX_DESKTOP": gone}) as s:
        main = s.started()["main"]
        s.click_install(main)
        box = wait_for_box(s)
        wait_until("the product to start", lambda: product_processes(args), timeout=30, interval=0.1)
        problem = PARTLY_INSTALLED + "The desktop folder could not be found, so no shortcut was made: "
        coded = re.fullmatch(re.escape(problem) + r".*\(error ([0-9]+)\)", box["text"], re.S)
        check(coded, f"the box reads {box['text']!r}, expected {problem!r}, a reason and its code")
        code = int(coded.group(1))
        want = problem + s.reason(code)
        check(code != 0 and box["text"] == want, f"the box reads {box['text']!r}, expected {want!r}")
        print(f"without a desktop folder the box gives error {code}")
        check_error_box(s, main, box)
        dismiss_box(s, 2)
        check_installed_tree(args, s.d_dir)
        products = product_processes(args)
        check(len(products) == 1, f"{len(products)} copies of the product run, expected 1")
        beside = sorted(os.listdir(downloads))
        check(beside == ["Pemrix.lnk", "PemrixSetup.exe"], f"beside the installer: {beside}")
        with open(os.path.join(downloads, "Pemrix.lnk"), "rb") as f:
            kept = f.read()
        check(kept == USERS_SHORTCUT, f"the user's Pemrix.lnk beside the installer was replaced: {kept[:40]!r}")
        check(not os.path.lexists(gone), "the desktop folder that was gone was made")
        end_products(args)


def check_folder_is_a_file(args):
    """A file named D:\\Pemrix: the folder could not be made, and the box
    says that a file holds its name."""
    content = b"a file where the folder should be\n"

    def plant(run):
        plant_shortcut(run)
        os.makedirs(os.path.join(run, "d"), exist_ok=True)
        with open(os.path.join(run, "d", "Pemrix"), "wb") as f:
            f.write(content)

    end_products(args)
    with InstallSession(args, "folder-is-a-file", before_start=plant) as s:
        main = s.started()["main"]
        s.click_install(main)
        box = wait_for_box(s)
        want = NOT_INSTALLED + "The folder D:\\Pemrix could not be made: " + s.reason(80)  # ERROR_FILE_EXISTS
        check(box["text"] == want, f"the box reads {box['text']!r}, expected {want!r}")
        check_error_box(s, main, box)
        dismiss_box(s, 1)
        with open(os.path.join(s.d_dir, "Pemrix"), "rb") as f:
            kept = f.read()
        check(kept == content, f"the file D:\\Pemrix was changed: {kept[:40]!r}")
        check(os.listdir(s.d_dir) == ["Pemrix"], f"the folder behind D: holds {os.listdir(s.d_dir)}")
        check(not product_processes(args), "the product started")
        check_desktop_kept(s.desktop)


# What Windows (and Wine) say when a running program's file is replaced:
# access denied, a sharing violation, a lock violation.
HELD_FILE_ERRORS = (5, 32, 33)


def check_reinstall_while_running(args):
    """A second installation while the product of the first still runs: the
    files it holds cannot be replaced, and the box asks to close Pemrix."""
    end_products(args)
    with InstallSession(args, "reinstall-while-running") as s:
        install_once(args, s, s.started()["main"])
    running = product_processes(args)
    check(len(running) == 1, f"{len(running)} copies of the product run after the first installation")
    with InstallSession(args, "reinstall-while-running", fresh=False) as again:
        main = again.started()["main"]
        again.click_install(main)
        box = wait_for_box(again)
        named = re.fullmatch(re.escape(NOT_INSTALLED + "The file D:\\Pemrix\\") + r"(.+?) could not be written: "
                             r".*\(error ([0-9]+)\)" + re.escape(CLOSE_PEMRIX), box["text"], re.S)
        check(named, f"the box reads {box['text']!r}, expected a file that could not be written and the request "
                     "to close Pemrix")
        failed, code = named.group(1), int(named.group(2))
        check(code in HELD_FILE_ERRORS, f"the box gives error {code} for {failed}, not one of a file in use "
                                        f"{HELD_FILE_ERRORS}")
        want = (NOT_INSTALLED + f"The file D:\\Pemrix\\{failed} could not be written: " + again.reason(code)
                + CLOSE_PEMRIX)
        check(box["text"] == want, f"the box reads {box['text']!r}, expected {want!r}")
        check(failed.endswith(".dll") or failed.endswith(".exe"),
              f"the box names {failed}, which the running product does not hold")
        print(f"while Pemrix runs, {failed} could not be replaced: error {code}")
        check_error_box(again, main, box)
        dismiss_box(again, 1)
        # Each file is whole: the old installation's, which is the same.
        check_installed_tree(args, again.d_dir)
        check(product_processes(args) == running, "the running product was stopped or another started")
    end_products(args)


# Libraries that are not among Windows' KnownDLLs and that the installer or
# Wine's own libraries load: a file of that name beside a downloaded program
# is found first unless the program restricts the search.
PLANTED = ("COMCTL32.dll", "gdiplus.dll", "uxtheme.dll", "dbghelp.dll", "dwmapi.dll")


def system_file(args, name):
    """A file of the Wine prefix's system folder, the prefix made first if
    need be."""
    path = os.path.join(args.prefix, "drive_c", "windows", "system32", name)
    if not os.path.exists(path):
        subprocess.run([args.wine_run, "--prefix", args.prefix, "--unix", "true"], check=True)
    return path


def check_planted_dlls(args):
    """Marker DLLs (each leaves NAME.loaded beside itself when loaded) sit
    beside a copy of the installer, and Wine prefers a native file for their
    names as Windows does: the installer loads none of them and installs.
    Beside them, a type library that is not the shell's, named as the
    shell's: it must not decide which object writes the shortcut."""
    end_products(args)
    folder, copy = downloaded_copy(args, "planted-dlls")
    for name in PLANTED:
        shutil.copyfile(args.marker_dll, os.path.join(folder, name))
    shutil.copyfile(system_file(args, "stdole2.tlb"), os.path.join(folder, "wshom.ocx"))
    overrides = ",".join(os.path.splitext(name)[0].lower() for name in PLANTED)
    env = {"WINEDLLOVERRIDES": f"mscoree,mshtml=;winemenubuilder.exe=d;{overrides}=n,b"}
    with InstallSession(copy, "planted-dlls", fresh=False, extra_env=env) as s:
        install_once(args, s, s.started()["main"])
        check_installed_tree(args, s.d_dir)
        check_shortcut(s.desktop)
    loaded = sorted(name for name in os.listdir(folder) if name.endswith(".loaded"))
    check(loaded == [], f"libraries beside the installer were loaded: {loaded}")
    end_products(args)


CHECKS = {
    "install": check_install,
    "reinstall": check_reinstall,
    "no-drive-d": check_no_drive_d,
    "full-drive-d": check_full_drive_d,
    "desktop-refused": check_desktop_refused,
    "no-desktop": check_no_desktop,
    "close-during-parse": check_close_during_parse,
    "close-during-wait": check_close_during_wait,
    "second-click": check_second_click,
    "folder-is-a-file": check_folder_is_a_file,
    "reinstall-while-running": check_reinstall_while_running,
    "planted-dlls": check_planted_dlls,
}


def main():
    return run_check(CHECKS, extra_options=("--listing", "--marker-dll"), finish=end_products)


if __name__ == "__main__":
    sys.exit(main())
