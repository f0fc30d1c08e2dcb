#!/usr/bin/python3
"""End-to-end checks of the installation: one click on 图形按钮1 of
PemrixSetup.exe (win64 build) under wine64 in Xvfb, then the folder behind
drive D:, the desktop shortcut (read back with lnkinfo) and the started
product, all checked from Linux. Where the installation fails (no drive D:,
a full drive D:, a desktop that takes no shortcut), the message box that
the installer shows is read with window_probe and answered with Return.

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


def start_installing(session):
    """Clicks the install button once the windows are up and waits until the
    product has started, that is until the installer is in its wait; gives
    MainWindow's rectangle."""
    main = session.started()["main"]
    session.click_install(main)
    wait_until("the product to start", lambda: product_processes(session.args), timeout=60, interval=0.1)
    return main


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




def check_close_during_wait(args):
    end_products(args)
    with InstallSession(args, "close-during-wait") as s:
        main = start_installing(s)
        x, y, w, h = CLOSE_BUTTON
        xdotool("mousemove", main[0] + x + w // 2, main[1] + y + h // 2)
        xdotool("click", 1)
        code = s.exit_code(20)
        check(code == 0, f"exit code {code}, expected 0")
        check_installed_tree(args, s.d_dir)
        check(len(product_processes(args)) == 1, "the started product did not stay")
        end_products(args)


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
    end_products(args)
    with InstallSession(args, "second-click") as s:
        start_installing(s)
        for _ in range(3):
            xdotool("click", 1)
            time.sleep(0.2)
        code = s.exit_code(30)
        check(code == 0, f"exit code {code}, expected 0")
        products = product_processes(args)
        check(len(products) == 1, f"{len(products)} copies of the product run: a second installation started")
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

    close = (main[0] + CLOSE_BUTTON[0] + CLOSE_BUTTON[2] // 2, main[1] + CLOSE_BUTTON[1] + CLOSE_BUTTON[3] // 2)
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
            status, desktop = s.probe("desktop")
            check(status == 0, "the probe could not tell the desktop folder")
            shortcut = desktop.strip().rstrip("\\") + "\\Pemrix.lnk"
            problem = PARTLY_INSTALLED + f"The desktop shortcut {shortcut} could not be made: "
            coded = re.fullmatch(re.escape(problem) + r".*\(error (0x[0-9A-F]{8}|[0-9]+)\)", box["text"], re.S)
            check(coded, f"{case}: the box reads {box['text']!r}, expected {problem!r}, a reason and its code")
            code = int(coded.group(1), 0)
            check(code != 0, f"{case}: the box gives the error code 0")
            want = problem + s.reason(code)
            check(box["text"] == want, f"{case}: the box reads {box['text']!r}, expected {want!r}")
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
    folder = os.path.join(args.work, "planted-dlls", "downloads")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    setup = os.path.join(folder, "PemrixSetup.exe")
    shutil.copyfile(args.setup, setup)
    for name in PLANTED:
        shutil.copyfile(args.marker_dll, os.path.join(folder, name))
    shutil.copyfile(system_file(args, "stdole2.tlb"), os.path.join(folder, "wshom.ocx"))
    overrides = ",".join(os.path.splitext(name)[0].lower() for name in PLANTED)
    env = {"WINEDLLOVERRIDES": f"mscoree,mshtml=;winemenubuilder.exe=d;{overrides}=n,b"}
    copy = argparse.Namespace(**{**vars(args), "setup": setup})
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
    "close-during-parse": check_close_during_parse,
    "close-during-wait": check_close_during_wait,
    "second-click": check_second_click,
    "planted-dlls": check_planted_dlls,
}


def main():
    return run_check(CHECKS, extra_options=("--listing", "--marker-dll"), finish=end_products)


if __name__ == "__main__":
    sys.exit(main())
