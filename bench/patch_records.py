#!/usr/bin/env python3
"""Writes into OLD, in place, the 340-byte records in which NEW differs from it (and the
records NEW has past OLD's end), as mogura's own edit writes them: the same bytes at the
same places, on the same file. Prints the time (CLOCK_REALTIME, ns) of its last write."""
import os
import sys
import time

RECORD = 340
BLOCK = RECORD * 3000


def main():
    old_path, new_path = sys.argv[1], sys.argv[2]
    with open(new_path, "rb") as f:
        new = f.read()
    fd = os.open(old_path, os.O_RDWR)
    try:
        size = os.fstat(fd).st_size
        changes = []
        for start in range(0, len(new), BLOCK):
            chunk = new[start:start + BLOCK]
            if os.pread(fd, len(chunk), start) == chunk:
                continue
            old = os.pread(fd, len(chunk), start)
            for at in range(0, len(chunk), RECORD):
                if old[at:at + RECORD] != chunk[at:at + RECORD]:
                    changes.append(start + at)
        for at in changes:
            os.pwrite(fd, new[at:at + RECORD], at)
        if len(new) < size:
            os.ftruncate(fd, len(new))
    finally:
        os.close(fd)
    print(time.time_ns(), flush=True)


main()
