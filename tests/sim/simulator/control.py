"""The control channel: one JSON command a line on stdin, one answer line on stdout ("ok ..." or
"error <reason>"). Tests set faults, read counters and registers, change registers and write raw
bytes on a serial line through it; the end of stdin ends the simulator."""

import json
import os
import selectors
import sys
import time

from .diag import warn
from .faults import Faults
from .fixture import FixtureError
from .registers import HOLDING, TABLE_NAMES


class ControlChannel:
    def __init__(self, sim):
        self.sim = sim
        self.stdin_buf = bytearray()

    def open(self):
        try:
            self.sim.loop.selector.register(sys.stdin.fileno(), selectors.EVENT_READ, self.on_stdin)
            os.set_blocking(sys.stdin.fileno(), False)
        except (OSError, ValueError):   # a file or /dev/null cannot be watched
            warn("stdin cannot be watched: taking no commands")

    def on_stdin(self, mask):
        try:
            data = os.read(sys.stdin.fileno(), 65536)
        except BlockingIOError:
            return
        if not data:
            self.sim.loop.stop("end of stdin")
            return
        self.stdin_buf += data
        while b"\n" in self.stdin_buf:
            line, _, rest = bytes(self.stdin_buf).partition(b"\n")
            self.stdin_buf = bytearray(rest)
            if line.strip():
                print(self.answer(line), flush=True)

    def answer(self, line):
        try:
            cmd = json.loads(line)
            if not isinstance(cmd, dict):
                raise ValueError("a command is a JSON object")
            return self.run_command(cmd)
        except (ValueError, FixtureError, KeyError, TypeError) as e:
            return "error %s" % e

    def run_command(self, cmd):
        name = cmd.get("cmd")
        if name == "ping":
            return "ok"
        if name == "quit":
            self.sim.loop.stop("quit command")
            return "ok"
        if name == "write":
            index = int(cmd.get("port", 0))
            if not 0 <= index < len(self.sim.serial_lines):
                raise ValueError("no serial port %d" % index)
            self.sim.serial_lines[index].write(bytes.fromhex(cmd.get("hex", "")))
            return "ok"
        dev = self.sim.device(cmd.get("master", 0))
        if dev is None:
            raise ValueError("no such master %r" % (cmd.get("master"),))
        if name == "fault":
            if cmd.get("clear"):
                dev.faults = Faults()
            dev.faults.update(cmd.get("set", {}))
            dev.modbus_requests = 0
            dev.last_reply = None
            self.sim.start_garbage(dev)
            return "ok"
        if name == "stats":
            return "ok " + json.dumps(dev.stats, sort_keys=True)
        if name in ("get", "set"):
            if dev.boot:
                raise ValueError("a boot-mode device has no registers")
            table, start, count = self.locate(dev, cmd)
            if name == "get":
                dev.refresh(time.monotonic())
                values = dev.regs.read(table, start, count)
                if values is None:
                    raise ValueError("registers %d..%d not defined" % (start, start + count - 1))
                return "ok " + json.dumps(values)
            values = cmd["values"]
            if not isinstance(values, list) or dev.regs.read(table, start, len(values)) is None:
                raise ValueError("values do not fit defined registers")
            dev.regs.store(table, start, values)
            dev.sync_floats()
            return "ok"
        raise ValueError("unknown command %r" % (name,))

    @staticmethod
    def locate(dev, cmd):
        """The table, first register and count a get or set command names, by key or by table."""
        if "key" in cmd:
            found = dev.find_key(cmd["key"], cmd.get("board"))
            if found is None:
                raise ValueError("no key %r there" % (cmd["key"],))
            start, count = found
            return HOLDING, start, count
        table = TABLE_NAMES.get(cmd.get("table", "holding"))
        if table is None:
            raise ValueError("table is one of %s" % sorted(TABLE_NAMES))
        start = int(cmd["start"])
        count = int(cmd.get("count", len(cmd.get("values", [])) or 1))
        return table, start, count

