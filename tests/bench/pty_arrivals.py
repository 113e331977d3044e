#!/usr/bin/python3
"""Far end of a pty for the cyclic-send benchmark: reads for the given seconds and prints, as
one JSON line, the arrival times (seconds, monotonic) of every read that brought bytes.

Usage: pty_arrivals.py PATH SECONDS
Prints "ready" once the line is open.
"""
import json
import os
import select
import sys
import termios
import time
import tty

path, seconds = sys.argv[1], float(sys.argv[2])
fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
termios.tcflush(fd, termios.TCIOFLUSH)
print("ready", flush=True)
arrivals, total = [], 0
end = time.monotonic() + seconds
while True:
    left = end - time.monotonic()
    if left <= 0:
        break
    if select.select([fd], [], [], left)[0]:
        data = os.read(fd, 4096)
        if data:
            arrivals.append(time.monotonic())
            total += len(data)
print(json.dumps({"arrivals": arrivals, "bytes": total}), flush=True)
