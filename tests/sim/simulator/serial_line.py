"""A serial line the simulator serves: a pty it makes and links at a path, or one it opens (the
simulator's end of a socat pair), and how replies leave it in time: after the response delay,
byte by byte at the line speed, never on top of bytes still going out.

What the line answers is decided by its kind: serial_rtu (a Modbus RTU slave for one or more
masters) or serial_boot (the boot loader of one device).
"""

import os
import selectors
import termios
import tty

from .diag import log, warn
from .fixture import PORT_KEYS, FixtureError, check_keys
from .framing import hex_text


class SerialLine:
    def __init__(self, sim, spec):
        self.sim = sim
        check_keys("serial port", spec, PORT_KEYS)
        self.path = spec.get("path")
        if not self.path:
            raise FixtureError("a serial port needs a path")
        self.create = bool(spec.get("create", False))
        served = spec.get("masters", [0])
        if not isinstance(served, list):
            served = [served]
        self.devices = [sim.device(s) for s in served]
        self.mode = spec.get("mode", "modbus")
        if self.mode not in ("modbus", "boot"):
            raise FixtureError("serial port %s: mode is \"modbus\" or \"boot\"" % self.path)
        if any(d is None or (d.boot and self.mode == "modbus") for d in self.devices):
            raise FixtureError("serial port %s: unknown master or boot-mode device" % self.path)
        if self.mode == "boot" and len(self.devices) != 1:
            raise FixtureError("serial port %s: a boot loader line serves one device" % self.path)
        self.image_path = spec.get("image")
        self.response_delay = int(spec.get("response_delay_ms", 0)) / 1000.0
        self.byte_delay = int(spec.get("byte_delay_ms", 0)) / 1000.0
        baud = int(spec.get("baud", 0))
        self.byte_time = 10.0 / baud if baud > 0 else 0.0
        self.inbuf = bytearray()
        self.silence_token = 0     # which wait for silence is the latest (wait_for_silence)
        self.busy_until = 0.0      # when the last scheduled byte leaves
        self.outbuf = bytearray()
        # The pty's other end, the one the tool opens through the link: kept open so that the
        # line outlives the tool closing its port.
        self.tool_end_fd = None

    def open(self):
        if self.create:
            self.fd, self.tool_end_fd = os.openpty()
            tty.setraw(self.tool_end_fd)
            if os.path.islink(self.path):
                os.unlink(self.path)
            os.symlink(os.ttyname(self.tool_end_fd), self.path)
        else:
            self.fd = os.open(self.path, os.O_RDWR | os.O_NOCTTY)
            tty.setraw(self.fd)
            termios.tcflush(self.fd, termios.TCIOFLUSH)
        os.set_blocking(self.fd, False)
        self.sim.loop.selector.register(self.fd, selectors.EVENT_READ, self.on_event)

    def close(self):
        if self.create and os.path.islink(self.path):
            os.unlink(self.path)

    def on_event(self, mask):
        if mask & selectors.EVENT_WRITE:
            self.flush_out()
        if not mask & selectors.EVENT_READ:
            return
        try:
            data = os.read(self.fd, 4096)
        except BlockingIOError:
            return
        except OSError as e:    # the other end went away (socat ended)
            warn("serial %s: %s; line closed" % (self.path, e))
            self.sim.loop.selector.unregister(self.fd)
            return
        if not data:
            return
        log("serial %s <- %s" % (self.path, hex_text(data)))
        self.inbuf += data
        self.take_input()

    def take_input(self):
        """Answers what has come into inbuf so far; the kind of line decides how."""
        raise NotImplementedError

    def wait_for_silence(self, seconds, handler):
        """Calls handler with what is left in inbuf once seconds have passed, unless a later wait
        was set meanwhile (more bytes came) or nothing is left."""
        self.silence_token += 1
        token = self.silence_token

        def ended():
            if token == self.silence_token and self.inbuf:
                handler()
        self.sim.loop.call_later(seconds, ended)

    @staticmethod
    def reply_frames(dev, frame, faulty):
        """What goes out for one reply: the stale and duplicate faults add copies."""
        frames = [frame]
        if faulty and dev.faults.get("stale") and dev.last_reply is not None:
            frames.insert(0, dev.last_reply)
        dev.last_reply = frame
        if faulty and dev.faults.get("duplicate"):
            frames.append(frame)
        return frames

    def reply_delay(self, dev, faulty):
        """How long a reply waits before it leaves: the line's response delay and delay_ms."""
        return self.response_delay + (int(dev.faults.get("delay_ms", 0)) / 1000.0 if faulty else 0)

    def send(self, data, when, leaving=None):
        """Writes data at the given time or after what is already scheduled, byte by byte
        when a line speed or inter-byte delay is set; leaving runs right before the last byte
        is written (so its time is never later than the far end can have seen the data)."""
        step = self.byte_time + self.byte_delay
        start = max(when, self.busy_until)

        def out(piece, last):
            if last and leaving:
                leaving()
            self.write(piece)
        if step <= 0:
            self.busy_until = start
            self.sim.loop.call_at(start, lambda: out(data, True))
            return
        for i, b in enumerate(data):
            self.sim.loop.call_at(start + i * step, lambda b=b, i=i: out(bytes((b,)), i == len(data) - 1))
        self.busy_until = start + len(data) * step

    def write(self, data, drop_if_full=False):
        log("serial %s -> %s" % (self.path, hex_text(data)))
        if self.outbuf:
            if not drop_if_full:
                self.outbuf += data
            return
        try:
            n = os.write(self.fd, data)
        except BlockingIOError:
            n = 0
        except OSError as e:
            warn("serial %s: write failed: %s" % (self.path, e))
            return
        if n < len(data) and not drop_if_full:
            self.outbuf += data[n:]
            self.sim.loop.selector.modify(self.fd, selectors.EVENT_READ | selectors.EVENT_WRITE,
                                          self.on_event)

    def flush_out(self):
        try:
            n = os.write(self.fd, bytes(self.outbuf))
        except BlockingIOError:
            return
        except OSError:
            n = len(self.outbuf)
        del self.outbuf[:n]
        if not self.outbuf:
            self.sim.loop.selector.modify(self.fd, selectors.EVENT_READ, self.on_event)

