"""A serial line as the boot loader of one device: the device side of the serial firmware
transfer.

The boot word (the handshake) is answered NAK: ready for block 1. A block is 0x01, the block
number's low byte, its complement, 1024 data bytes and their 8-bit sum; it is answered ACK when
taken (or when it repeats the block just taken), NAK when damaged, CAN when out of order (which
ends the session). EOT (0x04) ends the image: ACK when blocks came, else CAN.
"""

import hashlib
import time

from .diag import log
from .framing import ACK, BOOT_WORD, CAN, NAK, crc16
from .serial_line import SerialLine

# A block on the line (header, number, complement, 1024 data bytes, sum), and how long a frame
# cut short waits for the rest.
SERIAL_BLOCK_SIZE = 3 + 1024 + 1
PARTIAL_FRAME_TIMEOUT = 0.5


class BootLoaderLine(SerialLine):
    def __init__(self, sim, spec):
        super().__init__(sim, spec)
        self.answer_left_at = None   # when the last answer went out, until a frame came after it

    def frame_came(self, dev):
        """Keeps the shortest time from an answer to the block or end that followed it."""
        if self.answer_left_at is not None:
            ms = round((time.monotonic() - self.answer_left_at) * 1000.0, 1)
            dev.stats["frame_after_answer_min_ms"] = min(dev.stats.get("frame_after_answer_min_ms", ms), ms)
        self.answer_left_at = None

    def take_input(self):
        dev = self.devices[0]
        while self.inbuf:
            if self.inbuf.startswith(BOOT_WORD):
                del self.inbuf[:len(BOOT_WORD)]
                dev.count("boot")
                dev.serial_boot_session = {"next": 1, "data": bytearray()}
                dev.stats["block_log"] = []
                self.answer(dev, NAK, "boot_reply")
                continue
            if BOOT_WORD.startswith(bytes(self.inbuf)):
                self.arm_partial_timeout()
                return                   # the start of a handshake: wait for the rest
            if dev.serial_boot_session is None:
                # before a handshake nothing but the boot word counts
                start = self.inbuf.find(BOOT_WORD[:1], 1)
                drop = len(self.inbuf) if start < 0 else start
                log("serial %s: %d bytes before the handshake dropped" % (self.path, drop))
                del self.inbuf[:drop]
                continue
            head = self.inbuf[0]
            if head == 0x01:
                if len(self.inbuf) < SERIAL_BLOCK_SIZE:
                    self.arm_partial_timeout()
                    return
                frame = bytes(self.inbuf[:SERIAL_BLOCK_SIZE])
                del self.inbuf[:SERIAL_BLOCK_SIZE]
                self.frame_came(dev)
                self.on_block(dev, frame)
            elif head == 0x04:
                del self.inbuf[:1]
                self.frame_came(dev)
                self.on_eot(dev)
            else:
                log("serial %s: noise byte %02X dropped" % (self.path, head))
                del self.inbuf[:1]

    def arm_partial_timeout(self):
        # a block or handshake cut short is dropped after a silence and answered NAK, as a
        # receiver that timed out asks for the block again
        self.wait_for_silence(PARTIAL_FRAME_TIMEOUT, self.on_partial_timeout)

    def on_partial_timeout(self):
        dev = self.devices[0]
        log("serial %s: %d bytes of an unfinished frame dropped" % (self.path, len(self.inbuf)))
        self.inbuf.clear()
        if dev.serial_boot_session is not None:
            self.answer(dev, NAK)

    def on_block(self, dev, frame):
        dev.count("blocks")
        f = dev.faults
        faulty = f.applies("serial_boot")
        session = dev.serial_boot_session
        number, complement, data, total = frame[1], frame[2], frame[3:-1], frame[-1]
        expected = session["next"] & 0xFF
        shot = f.take_block_once(session["next"] if number == expected else number) if faulty else None
        if shot is not None:
            # one-shot answer; the data are not taken. No MAC on a serial line: "wrong_mac" is a
            # plain ACK, "short" no reply, "long" an ACK with a stray byte after it.
            dev.log_block(number, data, shot)
            log(dev.name(), "serial block %d: one-shot answer %r" % (number, shot))
            if shot in ("silent", "short"):
                return
            if shot == "long":
                self.answer(dev, ACK, extra=b"\x00")
                return
            self.answer(dev, ACK if shot == "wrong_mac" else shot)
            return
        if number ^ complement != 0xFF or sum(data) & 0xFF != total:
            log(dev.name(), "serial block %d damaged" % number)
            code = NAK
        elif number == expected:
            session["data"] += data
            session["next"] += 1
            code = ACK
        elif number == (expected - 1) & 0xFF and session["next"] > 1:
            code = ACK                           # a resend of the block just taken
        else:
            log(dev.name(), "serial block %d out of order (want %d)" % (number, expected))
            code = CAN
            dev.serial_boot_session = None
        dev.log_block(number, data, code)
        self.answer(dev, code, "block_reply", late="block_delay_ms")

    def on_eot(self, dev):
        dev.count("eot")
        session = dev.serial_boot_session
        dev.serial_boot_session = None
        if session and session["data"]:
            image = bytes(session["data"])
            dev.stats["firmware_bytes"] = len(image)
            dev.stats["firmware_crc"] = "%04X" % crc16(image)
            dev.stats["firmware_sha256"] = hashlib.sha256(image).hexdigest()
            dev.count("upgrades_completed")
            if self.image_path:
                with open(self.image_path, "wb") as f:
                    f.write(image)
            code = ACK
        else:
            code = CAN
        if dev.faults.applies("serial_boot") and dev.faults.get("eot_silent"):
            log(dev.name(), "end of transmission left unanswered (fault)")
            return
        self.answer(dev, code, "eot_reply", late="eot_delay_ms")

    def answer(self, dev, code, fault=None, extra=b"", late=None):
        """One reply byte; a fault code replaces it, and a negative code means no reply. The
        fault named by late holds this kind of reply back by that many milliseconds more."""
        f = dev.faults
        faulty = f.applies("serial_boot")
        if faulty and fault and f.get(fault) is not None:
            code = int(f.get(fault))
        if code < 0 or (faulty and f.get("no_reply")):
            log(dev.name(), "serial boot reply withheld")
            return
        when = time.monotonic() + self.reply_delay(dev, faulty)
        if faulty and late:
            when += int(f.get(late, 0)) / 1000.0
        frames = self.reply_frames(dev, bytes((code & 0xFF,)) + extra, faulty)
        gap = int(f.get("duplicate_gap_ms", 0)) / 1000.0 if faulty else 0.0
        left = []

        def leaving():
            now = time.monotonic()
            if left:
                # How late a copy really left (a stalled simulator) is kept: a test can tell
                # whether the line carried what it asked for.
                late_ms = round((now - left[0]) * 1000.0, 1)
                dev.stats["repeat_gap_max_ms"] = max(dev.stats.get("repeat_gap_max_ms", 0), late_ms)
            else:
                self.answer_left_at = now
            left[:] = [now]
        if gap <= 0 or len(frames) < 2:
            # A repeated or stale reply goes out in one burst with the reply, as a device's UART
            # sends its bytes back to back (at the line speed, when one is set).
            self.send(b"".join(frames), when, leaving)
            return
        # Each copy a write of its own, gap after the one before; later answers wait behind them.
        for frame in frames:
            self.send(frame, when, leaving)
            when = self.busy_until + gap
