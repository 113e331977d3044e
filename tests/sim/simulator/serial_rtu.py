"""A serial line as a Modbus RTU slave: every master served there answers at its own address,
unit 0 (broadcast) is carried out without a reply. Frames are cut by the length their function
code gives; anything else is taken whole after a silence, as one frame or as noise. The serial
faults (bad CRC, truncate, split, garbage, ...) shape the replies here."""

import time

from .diag import log
from .faults import split_frame, truncate
from .framing import crc16, hex_text, rtu_crc
from .serial_line import SerialLine

# The silence after which bytes of no known frame length are taken whole.
UNKNOWN_FRAME_SILENCE = 0.05


class RtuSlaveLine(SerialLine):
    def __init__(self, sim, spec):
        super().__init__(sim, spec)
        self.garbage_running = False

    def take_input(self):
        while len(self.inbuf) >= 2:
            fc = self.inbuf[1]
            if fc in (1, 2, 3, 4, 5, 6):
                size = 8
            elif fc in (15, 16):
                if len(self.inbuf) < 7:
                    break
                size = 9 + self.inbuf[6]
            else:
                break    # unknown length: taken whole after a silence
            if len(self.inbuf) < size:
                break
            frame = bytes(self.inbuf[:size])
            if crc16(frame) != 0:
                log("serial %s: bad frame dropped: %s" % (self.path, hex_text(self.inbuf)))
                self.inbuf.clear()
                return
            del self.inbuf[:size]
            self.on_frame(frame)
        if self.inbuf:
            # whatever stays after a silence is one frame of unknown length, or noise
            self.wait_for_silence(UNKNOWN_FRAME_SILENCE, self.on_silence)

    def on_silence(self):
        frame = bytes(self.inbuf)
        self.inbuf.clear()
        if len(frame) >= 4 and crc16(frame) == 0:
            self.on_frame(frame)
        else:
            log("serial %s: noise dropped: %s" % (self.path, hex_text(frame)))

    def on_frame(self, frame):
        unit, pdu = frame[0], frame[1:-2]
        now = time.monotonic()
        targets = [d for d in self.devices if unit == 0 or d.address == unit]
        for dev in targets:
            if now < dev.silent_until:
                continue
            dev.count("serial")
            dev.modbus_requests += 1
            reply = dev.serve_modbus(pdu, "serial", now)
            if unit == 0 or reply is None:
                continue       # broadcast writes get no reply
            self.reply(dev, bytes((unit,)) + reply)

    def reply(self, dev, adu):
        f = dev.faults
        faulty = f.applies("serial")
        frame = adu + rtu_crc(adu)
        if faulty and f.get("bad_crc"):
            frame = frame[:-2] + bytes((frame[-2] ^ 0xFF, frame[-1] ^ 0xFF))
        if faulty:
            frame = truncate(frame, f.get("truncate"))
            if f.get("no_reply") or f.skips(dev.modbus_requests):
                log("serial %s: reply withheld (fault)" % self.path)
                return
        frames = self.reply_frames(dev, frame, faulty)
        delay = self.reply_delay(dev, faulty)
        split = f.get("split") if faulty else None
        gap = int(f.get("split_gap_ms", 20)) / 1000.0 if split else 0.0
        when = time.monotonic() + delay
        for fr in frames:
            for piece in split_frame(fr, split):
                self.send(piece, when)
                when = self.busy_until + gap

    def start_garbage(self, dev):
        """The garbage fault: that many random bytes at once, or a steady stream while it is set."""
        g = dev.faults.get("garbage")
        if g == "endless":
            if not self.garbage_running:
                self.garbage_running = True
                self.garbage_tick(dev)
        elif isinstance(g, int) and g > 0:
            self.write(bytes(self.sim.random.getrandbits(8) for _ in range(g)), drop_if_full=True)

    def garbage_tick(self, dev):
        if dev.faults.get("garbage") != "endless":
            self.garbage_running = False
            return
        self.write(bytes(self.sim.random.getrandbits(8) for _ in range(8)), drop_if_full=True)
        self.sim.loop.call_later(0.005, lambda: self.garbage_tick(dev))

