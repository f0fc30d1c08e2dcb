#!/usr/bin/env python3
"""Prints bench/run's one table from the figures of its runs.

    bench_table.py HOST_JSON WINDOWS_JSONL INSTALL_JSONL WHOLE_JSONL DRIVE_D_PLACE

HOST_JSON is Google Benchmark's JSON output with the median aggregates;
WINDOWS_JSONL and INSTALL_JSONL hold one JSON object per line, as win_bench
prints them, WHOLE_JSONL one per program, as whole_process.py prints them:
the NSIS installer first, then the installation's work.
"""

import json
import statistics
import sys

MIB = 1024 * 1024


def host_medians(path):
    with open(path) as f:
        report = json.load(f)
    figures = {}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for run in report["benchmarks"]:
        if run.get("aggregate_name") != "median":
            continue
        name = run["run_name"].split("/")[0]
        seconds = run["real_time"] * scale[run["time_unit"]]
        figures[name] = (seconds, round(run["bytes_per_second"] * seconds))
    return figures, report["context"]


def lines(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.startswith("{")]


def time_text(seconds):
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds * 1e6:.1f} us"


def rate_text(byte_count, seconds):
    if not byte_count or not seconds:
        return ""
    rate = byte_count / seconds
    return f"{rate / 1e9:.2f} GB/s" if rate >= 1e9 else f"{rate / 1e6:.0f} MB/s"


class Table:
    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append(("section", title))

    def row(self, name, seconds, byte_count, baseline=None, target=None):
        cells = [name, time_text(seconds), rate_text(byte_count, seconds), "", "", ""]
        if baseline is not None:
            base_name, base_seconds = baseline
            ratio = seconds / base_seconds
            cells[3] = f"{base_name} {time_text(base_seconds)}"
            cells[4] = f"{ratio:.2f}x"
            if target is not None:
                cells[5] = f"<= {target}x " + ("met" if ratio <= target else "MISSED")
        self.rows.append(("row", cells))

    def text(self, name, *cells):
        self.rows.append(("row", [name, *cells] + [""] * (5 - len(cells))))

    def print(self):
        header = ["figure", "median", "throughput", "baseline (same run)", "ratio", "target"]
        cells = [r[1] for r in self.rows if r[0] == "row"] + [header]
        widths = [max(len(c[i]) for c in cells) for i in range(len(header))]
        fmt = lambda c: "  ".join(v.ljust(w) for v, w in zip(c, widths)).rstrip()
        print(fmt(header))
        print("  ".join("-" * w for w in widths))
        for kind, value in self.rows:
            print(f"[{value}]" if kind == "section" else fmt(value))


def main():
    host_path, windows_path, install_path, whole_path, drive_d_place = sys.argv[1:6]
    host, context = host_medians(host_path)
    windows = {f["name"]: f for f in lines(windows_path)}
    installs = lines(install_path)

    t = Table()
    t.section(f"host: codec, Release without sanitizers, {context.get('num_cpus')} CPUs, "
              "median of Google Benchmark repetitions")
    h = lambda name: host[name][0]
    new_copy = ("memcpy into new memory", h("MemcpyIntoNewMemory"))
    for label, name, baseline, target in [
        ("ParseBytes (ParsePackage)", "ParsePackage", new_copy, 1.2),
        ("BuildBytes (BuildPackage)", "BuildPackage", new_copy, 1.5),
        ("memcpy into new memory", "MemcpyIntoNewMemory", None, None),
        ("memcpy into warm memory (copy alone)", "MemcpyIntoWarmMemory", None, None),
        ("FindIndexByData, last entry's content", "FindIndexByDataLast", ("memcmp", h("MemcmpLast")), None),
        ("FindIndexByData, content matching nothing", "FindIndexByDataNone", ("memcmp", h("MemcmpNone")), None),
    ]:
        t.row(label, *host[name], baseline, target)

    runs = windows["LoadFromBytes"]["runs"]
    t.section(f"Windows: win64 under wine64, drive D: a fresh folder in {drive_d_place}, "
              f"median of {runs} runs in one process")
    w = lambda name: windows[name]["seconds"]
    package = windows["LoadFromBytes"]["bytes"]
    t.row("LoadFromBytes from .rdata", w("LoadFromBytes"), package,
          ("memcpy into new memory", w("memcpy into new memory")), 1.2)
    data = windows["ExtractAll, new files"]["bytes"]
    t.row("ExtractAll to D:\\Pemrix, new files", w("ExtractAll, new files"), data,
          ("plain write loop", w("plain write loop, new files")), 1.1)
    t.row("ExtractAll to D:\\Pemrix, over existing files", w("ExtractAll, over existing files"), data,
          ("plain write loop", w("plain write loop, over existing files")), 1.1)

    steps = {}
    memory = {}
    for figure in installs:
        if "seconds" in figure:
            steps.setdefault(figure["name"], ([], figure["bytes"]))[0].append(figure["seconds"])
        else:
            memory.setdefault(figure["name"], []).append(figure["memory"])
    t.section(f"the installation's work without window and wait, median of {len(steps['installation'][0])} "
              "fresh processes")
    for name, (samples, byte_count) in steps.items():
        label = "installation: load, folder, extract, shortcut" if name == "installation" else "  " + name.split(": ")[1]
        t.row(label, statistics.median(samples), byte_count)
    peak = statistics.median(memory["peak working set"])
    start = statistics.median(memory["working set at start"])
    package = statistics.median(memory["package size"])
    limit = 2 * package + 25 * MIB
    t.text("peak working set", f"{peak / MIB:.1f} MiB", "",
           f"2 x package + 25 MiB = {limit / MIB:.1f} MiB", f"{peak / limit:.2f}x",
           "<= 1.0x " + ("met" if peak <= limit else "MISSED"))
    t.text("  working set before the work", f"{start / MIB:.1f} MiB", "",
           f"package {package / MIB:.1f} MiB", f"{peak / package:.2f}x package at peak")

    nsis, ours = lines(whole_path)
    t.section(f"whole processes in turn under one warm wineserver, D:\\Pemrix removed before each run, "
              f"median of {ours['runs']} runs each")
    t.row(f"{nsis['name']} installer: stored, silent, amd64", nsis["seconds"], package)
    t.row("the installation's work as one process", ours["seconds"], package,
          ("NSIS installer", nsis["seconds"]), 1.0)
    t.text("  peak working set of the process", f"{ours['peak'] / MIB:.1f} MiB", "",
           f"NSIS installer {nsis['peak'] / MIB:.1f} MiB", f"{ours['peak'] / nsis['peak']:.2f}x")
    t.print()


if __name__ == "__main__":
    main()
