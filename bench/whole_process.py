#!/usr/bin/env python3
"""Times whole Windows processes that install to D:\\Pemrix, in turn, under
one warm wineserver, and prints one JSON object per program: the median wall
time from the start of the process to its end, and its median peak working
set (the largest resident set that Linux counted for it).

    whole_process.py RUNS EXPECTED_FILES LABEL=PROGRAM [ARGS] ...

Runs under tools/wine-run --unix, which names the wine loader (WINE), the
prefix and the folders behind D: and the desktop. Before each run D:\\Pemrix
and the desktop's Pemrix.lnk are removed; after it, the installed tree must
hold EXPECTED_FILES' files, of their sizes, and the shortcut must exist. Each
program has one run first that is not counted.
"""

import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time


def tree_of(folder):
    """The files below `folder` as sorted (relative path, size) pairs."""
    files = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files.append((os.path.relpath(path, folder), os.path.getsize(path)))
    return sorted(files)


def run_once(argv, installed, shortcut, expected_tree):
    shutil.rmtree(installed, ignore_errors=True)
    if os.path.exists(shortcut):
        os.remove(shortcut)
    start = time.monotonic()
    # What the program prints is not wanted here; its errors go on.
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"whole_process.py: {shlex.join(argv)} ended with {code}")
    if tree_of(installed) != expected_tree:
        sys.exit(f"whole_process.py: {shlex.join(argv)} installed {tree_of(installed)}")
    if not os.path.isfile(shortcut):
        sys.exit(f"whole_process.py: {shlex.join(argv)} made no {shortcut}")
    # ru_maxrss counts kibibytes on Linux.
    return seconds, usage.ru_maxrss * 1024


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: whole_process.py RUNS EXPECTED_FILES LABEL=PROGRAM [ARGS] ...")
    runs = int(sys.argv[1])
    expected_tree = tree_of(sys.argv[2])
    programs = []
    for spec in sys.argv[3:]:
        label, command = spec.split("=", 1)
        programs.append((label, [os.environ["WINE"], *shlex.split(command)]))
    installed = os.path.join(os.environ["PEMRIX_D_DIR"], "Pemrix")
    shortcut = os.path.join(os.environ["PEMRIX_DESKTOP_DIR"], "Pemrix.lnk")

    # One wineserver for every run (a server left by earlier runs is ended
    # first), and one idle Windows process beside the measured ones: it keeps
    # the prefix's desktop and services running between them, as they run
    # all the time on Windows.
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    subprocess.run(["wineserver", "-k"], **quiet)
    subprocess.run(["wineserver", "-w"], **quiet)
    subprocess.run(["wineserver", "-p"], check=True, **quiet)
    idle = subprocess.Popen([os.environ["WINE"], "cmd"], stdin=subprocess.PIPE, **quiet)
    try:
        for _, argv in programs:
            run_once(argv, installed, shortcut, expected_tree)
        samples = {label: [] for label, _ in programs}
        for run in range(runs):
            # In turn, and each round in the other order, so that neither
            # program always follows the other.
            order = programs if run % 2 == 0 else programs[::-1]
            for label, argv in order:
                samples[label].append(run_once(argv, installed, shortcut, expected_tree))
    finally:
        idle.stdin.close()
        idle.wait()
        shutil.rmtree(installed, ignore_errors=True)

    for label, _ in programs:
        seconds = [s for s, _ in samples[label]]
        peaks = [p for _, p in samples[label]]
        print(json.dumps({"name": label, "seconds": statistics.median(seconds), "runs": len(seconds),
                          "peak": statistics.median(peaks)}))


if __name__ == "__main__":
    main()
