#!/usr/bin/env python3
"""Runs the DesktopShortcut tests under Wine and reads the shortcuts they left
on the run's desktop back with lnkinfo (Debian's liblnk-utils), a reader
independent of Wine's shell link. Keep EXPECTED in step with the table of
tests/shell/desktop_shortcut_test.cpp.

    check_shortcuts.py --wine-run TOOL --prefix DIR --run-dir DIR TEST_EXE
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys

INSTALL_FOLDER = "D:\\Pemrix\\"
PROGRAM = "D:\\Pemrix\\Pemrix.exe"

# The header's class identifier, 00021401-0000-0000-C000-000000000046.
SHELL_LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")


def shortcut(target=PROGRAM, working_directory=INSTALL_FOLDER, icon=PROGRAM, icon_index=0, show=0,
             description="", arguments=""):
    return {
        "target": target,
        "working directory": working_directory,
        "icon location": icon,  # None: no icon location string at all
        "icon index": icon_index,
        "show command": show,
        "description": description,
        "arguments": arguments,
    }


# Every file the desktop must hold afterwards, and nothing else: the failed
# calls ("Bare", "BareEmpty", "BareRoot") deleted their old shortcuts.
EXPECTED = {
    "Pemrix.lnk": shortcut(),
    "Upper.LNK": shortcut(),
    "Mixed.LnK": shortcut(),
    "In.lnk.middle": shortcut(),
    "Folders.lnk": shortcut(),
    ".lnk": shortcut(),
    "\u661e.lnk": shortcut(),  # the name 0x95 0x5C of code page 936
    "NoExtension.lnk": shortcut(target="D:\\Pemrix\\Pemrix", icon="SHELL32.dll", icon_index=4),
    "Share.lnk": shortcut(target="\\\\server\\share\\Prog.exe", working_directory="\\\\server\\share\\",
                          icon="\\\\server\\share\\Prog.exe"),
    # The shell link stores the target as it parsed it; the other fields as written.
    "Doubled.lnk": shortcut(target="D:\\Pemrix\\Sub\\Prog.exe", working_directory="D:\\Pemrix\\\\Sub\\",
                            icon="D:\\Pemrix\\\\Sub\\Prog.exe"),
    "EmptyIcon.lnk": shortcut(icon=None),
    "Given.lnk": shortcut(icon="C:\\Icons\\app.ico", icon_index=3, show=7, description="\u4e2d\u6587",
                          arguments="--start now"),
    "Replaced.lnk": shortcut(),
    "Again.lnk": shortcut(description="second"),
}

LNKINFO_KEYS = {
    "target": "Local path",
    "working directory": "Working directory",
    "icon location": "Icon location",
    "icon index": "Icon index",
    "description": "Description",
    "arguments": "Command line arguments",
}


def lnkinfo_fields(path):
    """The top-level "key : value" lines of lnkinfo's report, first of each."""
    report = subprocess.run(["lnkinfo", "-c", "windows-936", path], capture_output=True, text=True, check=True)
    fields = {}
    for line in report.stdout.splitlines():
        match = re.match(r"^\t([^\t]+?)\t+: ?(.*)$", line)
        if match and match.group(1) not in fields:
            fields[match.group(1)] = match.group(2)
    return fields, report.stdout


def header_values(path):
    """ShowCommand and IconIndex from the file's 76-byte header. lnkinfo
    20181227 prints "Show Window value" as 0 whatever the file holds."""
    with open(path, "rb") as f:
        header = f.read(0x4C)
    if len(header) < 0x4C or struct.unpack_from("<I", header, 0)[0] != 0x4C or header[4:20] != SHELL_LINK_CLSID:
        return None
    icon_index, show_command = struct.unpack_from("<iI", header, 0x38)
    return {"icon index": icon_index, "show command": show_command}


def check_file(path, expected):
    problems = []
    fields, report = lnkinfo_fields(path)
    for name, key in LNKINFO_KEYS.items():
        want = expected[name]
        got = fields.get(key)
        if name == "icon index":
            want = str(want)
        if got != want:
            problems.append(f"{name}: lnkinfo {key!r} is {got!r}, expected {want!r}")
    header = header_values(path)
    if header is None:
        problems.append("no shell link header")
    else:
        if header["show command"] != expected["show command"]:
            problems.append(f"show command: header holds {header['show command']}, expected {expected['show command']}")
        if str(header["icon index"]) != fields.get("Icon index"):
            problems.append(f"icon index: header holds {header['icon index']}, lnkinfo says {fields.get('Icon index')!r}")
    if problems:
        problems.append("lnkinfo said:\n" + report)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine-run", required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--run-dir", required=True)
    parser.add_argument("test_exe")
    args = parser.parse_args()

    if not shutil.which("lnkinfo"):
        print("lnkinfo is missing: install Debian's liblnk-utils", file=sys.stderr)
        return 1

    shutil.rmtree(args.run_dir, ignore_errors=True)
    environment = dict(os.environ, PEMRIX_RUN_DIR=args.run_dir)
    # Wine's menu builder would add a ".desktop" file beside every shortcut.
    environment.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe=d")
    run = subprocess.run([args.wine_run, "--prefix", args.prefix, args.test_exe, "--gtest_filter=DesktopShortcut.*"],
                         env=environment)
    if run.returncode != 0:
        print(f"the DesktopShortcut tests failed with {run.returncode}", file=sys.stderr)
        return 1

    desktop = os.path.join(args.run_dir, "desktop")
    present = set(os.listdir(desktop))
    failed = False
    for name in sorted(present - EXPECTED.keys()):
        print(f"{name}: on the desktop but not expected")
        failed = True
    for name in sorted(EXPECTED.keys() - present):
        print(f"{name}: missing from the desktop")
        failed = True
    for name in sorted(EXPECTED.keys() & present):
        problems = check_file(os.path.join(desktop, name), EXPECTED[name])
        for problem in problems:
            print(f"{name}: {problem}")
        if problems:
            failed = True
        else:
            print(f"{name}: as expected")
    if failed:
        return 1
    shutil.rmtree(args.run_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
