"""The simulator's serial boot loader: handshake, 1028-byte blocks, end of transmission, faults.

Blocks are framed here by hand (header, number, complement, data, 8-bit sum), not by the
simulator's code.
"""

import hashlib
import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simharness import Line, Sim  # noqa: E402

NAK, ACK, CAN = b"\x15", b"\x06", b"\x18"
WORD = b"jmzpv"


def block(number, data):
    data = data.ljust(1024, b"\xFF")
    return bytes((0x01, number & 0xFF, ~number & 0xFF)) + data + bytes((sum(data) & 0xFF,))


class SerialBootTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.path = os.path.join(self.dir, "ttyBOOT")
        self.image = os.path.join(self.dir, "image.bin")

    def start(self, faults=None, **port):
        device = {"mac": "02:51:4C:00:02:01", "boot": True, "faults": faults or {}}
        fixture = {"masters": [device],
                   "serial_ports": [dict(path=self.path, create=True, mode="boot",
                                         masters=[0], image=self.image, **port)]}
        self.sim = Sim(fixture, "--no-udp")
        self.addCleanup(self.sim.stop)
        self.line = Line(self.path)
        self.addCleanup(self.line.close)

    def stats(self):
        answer = self.sim.command(cmd="stats")
        self.assertTrue(answer.startswith("ok "), answer)
        return json.loads(answer[3:])

    def exchange(self, data, timeout=1.0):
        self.line.write(data)
        return self.line.read(1, timeout)

    def test_full_transfer_with_a_resend_and_a_wrapping_block_number(self):
        self.start()
        image = bytes((i * 7) & 0xFF for i in range(256 * 1024 + 10))   # 257 blocks
        self.assertEqual(self.exchange(WORD), NAK)
        blocks = [image[i:i + 1024] for i in range(0, len(image), 1024)]
        for n, data in enumerate(blocks, start=1):
            self.assertEqual(self.exchange(block(n, data)), ACK, "block %d" % n)
            if n == 2:
                self.assertEqual(self.exchange(block(n, data)), ACK)   # a resend is taken once
        self.assertEqual(self.exchange(b"\x04"), ACK)
        received = image + b"\xFF" * (1024 - 10)
        stats = self.stats()
        self.assertEqual(stats["firmware_bytes"], len(received))
        self.assertEqual(stats["firmware_sha256"], hashlib.sha256(received).hexdigest())
        self.assertEqual(stats["upgrades_completed"], 1)
        with open(self.image, "rb") as f:
            self.assertEqual(f.read(), received)

    def test_damaged_out_of_order_and_early_frames(self):
        self.start()
        self.assertEqual(self.exchange(block(1, b"x")), b"", "no block before the handshake")
        self.assertEqual(self.exchange(b"\x04"), b"")
        self.line.write(WORD[:2])                       # a handshake in two pieces
        self.assertEqual(self.exchange(WORD[2:]), NAK)
        bad = bytearray(block(1, b"abc"))
        bad[-1] ^= 1
        self.assertEqual(self.exchange(bytes(bad)), NAK, "wrong sum")
        bad = bytearray(block(1, b"abc"))
        bad[2] ^= 1
        self.assertEqual(self.exchange(bytes(bad)), NAK, "wrong complement")
        self.assertEqual(self.exchange(block(1, b"abc")), ACK)
        self.assertEqual(self.exchange(block(3, b"abc")), CAN, "block 2 missing")
        self.assertEqual(self.exchange(b"\x04"), b"", "the session ended with CAN")
        self.assertEqual(self.exchange(WORD), NAK)
        self.assertEqual(self.exchange(b"\x04"), CAN, "no block came")
        # a block cut short is dropped after a silence and asked for again
        self.assertEqual(self.exchange(WORD), NAK)
        self.assertEqual(self.exchange(block(1, b"abc")[:500], timeout=2.0), NAK)
        self.assertEqual(self.exchange(block(1, b"abc")), ACK)

    def test_fault_switches(self):
        self.start({"block_once": {"1": NAK[0], "2": "silent", "3": CAN[0]}, "eot_silent": True})
        self.assertEqual(self.exchange(WORD), NAK)
        self.assertEqual(self.exchange(block(1, b"a")), NAK)
        self.assertEqual(self.exchange(block(1, b"a")), ACK, "the answer is used up")
        self.assertEqual(self.exchange(block(2, b"b"), timeout=0.3), b"")
        self.assertEqual(self.exchange(block(2, b"b")), ACK)
        self.assertEqual(self.exchange(block(3, b"c")), CAN)
        self.assertEqual(self.exchange(WORD), NAK)
        for n, data in ((1, b"a"), (2, b"b"), (3, b"c")):
            self.assertEqual(self.exchange(block(n, data)), ACK)
        self.assertEqual(self.exchange(b"\x04", timeout=0.3), b"")
        stats = self.stats()
        self.assertEqual(stats["upgrades_completed"], 1, "a silent end still records the image")
        self.assertEqual(stats["block_log"], [[1, 1024, 6], [2, 1024, 6], [3, 1024, 6]])

        self.assertEqual(self.sim.fault(boot_reply=-1, on=["serial_boot"]), "ok")
        self.assertEqual(self.exchange(WORD, timeout=0.3), b"")
        self.assertEqual(self.sim.fault(duplicate=True), "ok")
        self.line.write(WORD)
        self.assertEqual(self.line.read(2), NAK + NAK)
        self.assertEqual(self.sim.fault(block_once={"1": "long"}), "ok")
        self.line.write(block(1, b"a"))
        self.assertEqual(self.line.read(2), ACK + b"\x00")
        self.assertEqual(self.sim.fault(block_reply=CAN[0], delay_ms=200), "ok")
        self.assertEqual(self.exchange(block(1, b"a"), timeout=0.1), b"")
        self.assertEqual(self.line.read(1), CAN)
        # late answers to the blocks and to the end of transmission only
        self.assertEqual(self.sim.fault(block_delay_ms=400, eot_delay_ms=600), "ok")
        self.assertEqual(self.exchange(WORD, timeout=0.3), NAK)
        self.assertEqual(self.exchange(block(1, b"a"), timeout=0.2), b"")
        self.assertEqual(self.line.read(1), ACK)
        self.assertEqual(self.exchange(b"\x04", timeout=0.4), b"")
        self.assertEqual(self.line.read(1), ACK)
        # the repeat as a write of its own, some time after the answer; a later answer waits
        # behind it, as on a device's UART
        self.assertEqual(self.sim.fault(duplicate=True, duplicate_gap_ms=150), "ok")
        self.line.write(WORD)
        self.assertEqual(self.line.read(1), NAK)
        self.line.write(block(1, b"a"))
        self.assertEqual(self.line.read(1, timeout=0.05), b"", "the repeat is not in the answer's burst")
        self.assertEqual(self.line.read(1), NAK)
        self.assertEqual(self.line.read(2), ACK + ACK)
        self.assertGreaterEqual(self.stats()["repeat_gap_max_ms"], 150)
        self.assertEqual(self.sim.fault(), "ok")
        # bytes put on the line from outside, as stale replies would be
        self.assertEqual(self.sim.command(cmd="write", port=0, hex="150618"), "ok")
        self.assertEqual(self.line.read(3), NAK + ACK + CAN)

if __name__ == "__main__":
    unittest.main()
