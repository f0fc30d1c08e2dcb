#!/usr/bin/python3
"""End-to-end checks of the installation: one click on 图形按钮1 of
PemrixSetup.exe (win64 build) under wine64 in Xvfb, then the folder behind
drive D:, the desktop shortcut (read back with lnkinfo) and the started
product, all checked from Linux.

    install_acceptance.py --setup EXE --probe EXE --prefix DIR --wine-run PATH
                          --resources DIR --work DIR --listing FILE --marker-dll DLL CHECK
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shell"))

from gui_acceptance import (BUTTON, CLOSE_BUTTON, Failure, Session, check, run_check,  # noqa: E402
                            wait_button_shows, wait_until, xdotool)
from check_shortcuts import header_values, lnkinfo_fields  # noqa: E402

PROGRAM = "D:\\Pemrix\\Pemrix.exe"


class InstallSession(Session):
    """A run of the installer in a run folder that may outlive it: a second
    session in the same folder installs over the first."""

    def __init__(self, args, name, fresh=True, drive_d=True, extra_env=None):
        env = dict(extra_env or {})
        if not drive_d:
            env["PEMRIX_DRIVE_D"] = "none"
        super().__init__(args, name, fresh=fresh, extra_env=env)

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


def install_once(args, session, main, expect_product=True):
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
    if expect_product:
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


def check_no_drive_d(args):
    end_products(args)
    with InstallSession(args, "no-drive-d", drive_d=False) as s:
        install_once(args, s, s.started()["main"], expect_product=False)
        leftovers = os.listdir(s.d_dir)
        check(leftovers == [], f"without drive D: the folder behind it holds {leftovers}")
        check(not product_processes(args), "a product started without drive D:")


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
    "close-during-parse": check_close_during_parse,
    "close-during-wait": check_close_during_wait,
    "second-click": check_second_click,
    "planted-dlls": check_planted_dlls,
}


def main():
    return run_check(CHECKS, extra_options=("--listing", "--marker-dll"), finish=end_products)


if __name__ == "__main__":
    sys.exit(main())
