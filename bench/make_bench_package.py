#!/usr/bin/env python3
"""Writes the benchmark package: 13 entries shaped like the carried package
(7 fonts under "TTF\\", 3 libraries, 2 programs, a 677-byte text), with
seeded pseudo-random contents so that nothing about them is compressible or
special to a copy or a comparison.

    make_bench_package.py OUTPUT
    make_bench_package.py --files FOLDER

The second form writes the same entries as plain files below FOLDER, with
the sub-folders that their names hold, for installers that take files.
"""

import os
import random
import struct
import sys

MAGIC = b"531E98204F8542F0"
HEADER_SIZE = 36
SEED = 20240611

# Name and content length, in entry order. The names add up to the carried
# package's index size (626 bytes) and the lengths to its data region.
ENTRIES = [
    ("TTF\\SansReg.ttf", 6_120_452),
    ("TTF\\SansBld.ttf", 5_873_104),
    ("TTF\\SerifRg.ttf", 4_981_336),
    ("TTF\\SerifBd.ttf", 4_702_588),
    ("TTF\\MonoReg.ttf", 3_918_760),
    ("TTF\\MonoBld.ttf", 3_411_208),
    ("TTF\\HandReg.ttf", 2_856_940),
    ("libstdc++-6.dll", 2_403_156),
    ("libgcc_s_seh-1.dll", 118_204),
    ("libwinpthread-1.dll", 62_478),
    ("PemrixUpdate.exe", 2_115_208),
    ("UpdateLog.txt", 677),
    ("Pemrix.exe", 7_878_078),
]
DATA_SIZE = 44_442_189
INDEX_SIZE = 626
LARGEST = 7_878_078


def content_of(number, length):
    return random.Random(SEED + number).randbytes(length)


def build(entries):
    index = bytearray()
    data = bytearray()
    for number, (name, length) in enumerate(entries):
        content = content_of(number, length)
        index += name.encode("utf-16-le") + b"\0\0"
        index += struct.pack("<II", len(data), 0)
        index += struct.pack("<II", length, 0)
        data += content
    header = MAGIC + struct.pack("<iQQ", len(entries), HEADER_SIZE, len(index))
    return bytes(header) + bytes(index) + bytes(data)


def write_files(entries, folder):
    for number, (name, length) in enumerate(entries):
        path = os.path.join(folder, *name.split("\\"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content_of(number, length))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--files":
        write_files(ENTRIES, sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit("usage: make_bench_package.py OUTPUT | --files FOLDER")
    lengths = [length for _, length in ENTRIES]
    assert len(ENTRIES) == 13
    assert sum(lengths) == DATA_SIZE, sum(lengths)
    assert max(lengths) == LARGEST and lengths[-1] == LARGEST
    assert lengths[11] == 677
    assert all(7 <= len(name) <= 19 for name, _ in ENTRIES)
    package = build(ENTRIES)
    assert len(package) == HEADER_SIZE + INDEX_SIZE + DATA_SIZE, len(package)
    with open(sys.argv[1], "wb") as out:
        out.write(package)


if __name__ == "__main__":
    main()
