"""Fault switches of the simulator, set in the fixture and at run time."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simharness import (SEARCH, SIM, Client, Sim, load_fixture,  # noqa: E402
                        require_private_network, rtu, tunnel)

MAC1 = bytes.fromhex("02514C000101")
MAC2 = bytes.fromhex("02514C000102")
READ_FW = tunnel(MAC1, rtu("01 03 0C2C 0008"))
READ_MODEL = tunnel(MAC1, rtu("01 03 0C20 000C"))
FW_REPLY = (bytes.fromhex("FD09 02514C000101 1500 0000") +
            rtu("01 03 10" + b"QM9100-V2.3.1\0\0\0".hex()))


def setUpModule():
    require_private_network()


class FaultTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        fixture = load_fixture("several-masters")
        # the second master does not answer the search but answers everything else
        fixture["masters"][1]["faults"] = {"no_reply": True, "on": ["search"]}
        cls.sim = Sim(fixture)
        cls.client = Client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.sim.stop()

    def tearDown(self):
        self.assertEqual(self.sim.fault(master=0), "ok")

    def test_fixture_fault_limited_to_the_search(self):
        replies = self.client.collect(SEARCH)
        self.assertEqual(sorted(r[2:8] for r in replies),
                         [MAC1, bytes.fromhex("02514C000103")])
        reply = self.client.exchange(tunnel(MAC2, rtu("02 03 0C2C 0008"), address=2))
        self.assertEqual(reply[:8], b"\xFD\x09" + MAC2)

    def test_reply_shaping_faults(self):
        rows = {
            "wrong_mac": ({"wrong_mac": "02:00:00:00:00:09"},
                          FW_REPLY[:2] + bytes.fromhex("020000000009") + FW_REPLY[8:]),
            "wrong_method": ({"wrong_method": 0xFD08}, b"\xFD\x08" + FW_REPLY[2:]),
            "bad_crc": ({"bad_crc": True}, FW_REPLY[:10] + b"\xFF\xFF" + FW_REPLY[12:]),
            "truncate": ({"truncate": 9}, FW_REPLY[:9]),
            "exception": ({"exception": 4},
                          bytes.fromhex("FD09 02514C000101 1500 0000") + rtu("01 83 04")),
        }
        for name, (fault, expected) in rows.items():
            with self.subTest(name):
                self.assertEqual(self.sim.fault(**fault), "ok")
                self.assertEqual(self.client.exchange(READ_FW), expected)

    def test_no_reply_and_late_reply(self):
        self.sim.fault(no_reply=True)
        self.assertIsNone(self.client.exchange(READ_FW, timeout=0.5))
        self.assertEqual(len(self.client.collect(SEARCH)), 1)
        self.sim.fault(delay_ms=600)
        start = time.monotonic()
        self.assertIsNone(self.client.exchange(READ_FW, timeout=0.3))
        reply, _ = self.client.recv(timeout=5)
        self.assertEqual(reply, FW_REPLY)
        self.assertGreaterEqual(time.monotonic() - start, 0.55)

    def test_duplicate_and_stale_replies(self):
        self.sim.fault(duplicate=True)
        self.assertEqual(self.client.collect(READ_FW), [FW_REPLY, FW_REPLY])
        self.sim.fault(stale=True)
        first = self.client.collect(READ_MODEL)
        self.assertEqual(len(first), 1)
        # the next request is answered first with the reply to the one before
        self.assertEqual(self.client.collect(READ_FW), [first[0], FW_REPLY])

    def test_no_reply_to_the_nth_request(self):
        self.sim.fault(skip_nth=[2, 3])
        got = [self.client.exchange(READ_FW, timeout=0.3) for _ in range(4)]
        self.assertEqual(got, [FW_REPLY, None, None, FW_REPLY])

    def test_bad_fault_names_are_refused(self):
        self.assertTrue(self.sim.fault(no_such_fault=True).startswith("error"))
        self.assertTrue(self.sim.fault(master="02:51:4C:00:99:99").startswith("error"))


class FixtureCheckTest(unittest.TestCase):
    def test_misspelt_or_malformed_fixtures_are_refused(self):
        master = {"mac": "02:00:00:00:00:01"}
        rows = {
            "top-level key": {"master": [master]},
            "device key": {"masters": [dict(master, fault={})]},
            "section key": {"masters": [dict(master, network={"IP": "10.0.0.1"})]},
            "board key": {"masters": [dict(master, boards=[{"grups": [[1, 8]]}])]},
            "board slot twice": {"masters": [dict(master, boards=[{"slot": 1}, {"slot": 1}])]},
            "fault value": {"masters": [dict(master, faults={"delay_ms": "soon"})]},
            "two devices, one MAC": {"masters": [master, master]},
        }
        for name, fixture in rows.items():
            with self.subTest(name), tempfile.NamedTemporaryFile("w", suffix=".json") as f:
                json.dump(fixture, f)
                f.flush()
                run = subprocess.run(["/usr/bin/python3", SIM, f.name, "--no-udp"],
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertNotIn(b"READY", run.stdout)


if __name__ == "__main__":
    unittest.main()
