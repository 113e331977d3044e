"""The simulator as a Modbus RTU slave on a serial pty."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simharness import Line, Sim, load_fixture, rtu  # noqa: E402

READ_FW = bytes.fromhex("05 03 0C 2C 00 08 87 11")
FW_REPLY = bytes.fromhex("05 03 10 51 4D 39 31 30 30 2D 56 32 2E 33 2E 31 00 00 00 48 3D")


def fixture(path, create=True, served=(0,), **port):
    fx = load_fixture("one-master")
    fx["masters"][0]["address"] = 5
    fx["serial_ports"] = [dict(path=path, create=create, masters=list(served), **port)]
    return fx


class SerialTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.path = os.path.join(self.dir, "ttySIM")

    def start(self, **port):
        sim = Sim(fixture(self.path, **port), "--no-udp")
        self.addCleanup(sim.stop)
        line = Line(self.path)
        self.addCleanup(line.close)
        return sim, line

    def test_reads_writes_and_silence_for_other_addresses(self):
        sim, line = self.start()
        line.write(READ_FW)
        self.assertEqual(line.read(len(FW_REPLY)), FW_REPLY)
        for request in (rtu("06 03 0C2C 0008"), rtu("05 03 0C2C 0008")[:-1] + b"\x00"):
            line.write(request)
            self.assertEqual(line.read(1, timeout=0.3), b"")
        # a request split over two writes is still one frame
        request = rtu("05 06 0C7C 0001")
        line.write(request[:3])
        time.sleep(0.02)
        line.write(request[3:])
        self.assertEqual(line.read(8), request)
        self.assertEqual(sim.command(cmd="get", start=3196), "ok [1]")

    def test_device_named_by_its_mac(self):
        sim, line = self.start(served=["02:51:4C:00:00:01"])
        line.write(READ_FW)
        self.assertEqual(line.read(len(FW_REPLY)), FW_REPLY)

    def test_line_speed_and_split_reply(self):
        sim, line = self.start(baud=1200, response_delay_ms=100)
        start = time.monotonic()
        line.write(READ_FW)
        self.assertEqual(line.read(len(FW_REPLY), timeout=5), FW_REPLY)
        # 100 ms delay and 21 bytes of 10 bits at 1200 baud (175 ms)
        self.assertGreaterEqual(time.monotonic() - start, 0.25)
        sim.fault(split=[3, 5], split_gap_ms=300)
        line.write(READ_FW)
        self.assertEqual(line.read(3, timeout=5), FW_REPLY[:3])
        first = time.monotonic()
        self.assertEqual(line.read(len(FW_REPLY) - 3, timeout=5), FW_REPLY[3:])
        self.assertGreaterEqual(time.monotonic() - first, 0.5)

    def test_serial_faults(self):
        sim, line = self.start()
        sim.fault(bad_crc=True)
        line.write(READ_FW)
        self.assertEqual(line.read(len(FW_REPLY)), FW_REPLY[:-2] + bytes((0xB7, 0xC2)))
        sim.fault(garbage=16)
        self.assertEqual(len(line.read(16)), 16)
        sim.fault(garbage="endless")
        self.assertEqual(len(line.read(200)), 200)
        sim.fault()
        time.sleep(0.05)
        line.read(4096, timeout=0.1)
        line.write(READ_FW)
        self.assertEqual(line.read(len(FW_REPLY)), FW_REPLY)

    def test_socat_pair(self):
        tool_end = os.path.join(self.dir, "ttyA")
        sim_end = os.path.join(self.dir, "ttyB")
        socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + tool_end,
                                  "pty,raw,echo=0,link=" + sim_end])
        try:
            deadline = time.monotonic() + 5
            while not (os.path.exists(tool_end) and os.path.exists(sim_end)):
                self.assertLess(time.monotonic(), deadline, "socat made no ptys")
                time.sleep(0.01)
            sim = Sim(fixture(sim_end, create=False), "--no-udp")
            line = Line(tool_end)
            try:
                line.write(READ_FW)
                self.assertEqual(line.read(len(FW_REPLY)), FW_REPLY)
            finally:
                line.close()
                sim.stop()
        finally:
            socat.send_signal(signal.SIGTERM)
            socat.wait(5)


if __name__ == "__main__":
    unittest.main()
