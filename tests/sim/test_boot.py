"""Upgrade request, boot request and firmware blocks; a device in boot mode."""

import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simharness import (BOOT_SEARCH, SEARCH, Client, Sim, crc_bytes, load_fixture,  # noqa: E402
                        require_private_network, rtu, tunnel)

MASTER = bytes.fromhex("02514C000001")
BOOTDEV = bytes.fromhex("02514C000201")


def setUpModule():
    require_private_network()


def block(mac, number, data):
    covered = b"\x01" + number.to_bytes(4, "little") + data
    return b"\xFE\x07" + mac + covered + crc_bytes(covered)[::-1]   # most significant first


class BootTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        fixture = load_fixture("one-master")
        fixture["masters"] += load_fixture("boot-device")["masters"]
        cls.sim = Sim(fixture)
        cls.client = Client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.sim.stop()

    def test_upgrade_names_the_master_or_an_existing_board(self):
        def request(target):   # body: 00, c = 0, CRC of the data, the one data byte
            return b"\xFE\x04" + MASTER + b"\x00\x00" + crc_bytes(bytes((target,))) + \
                bytes((target,))
        rows = {"master": (bytes.fromhex("FE04 02514C000001 0000 FF00 FF"), True),
                "board in slot 3": (request(3), True),
                "empty slot 9": (request(9), False)}
        for name, (frame, answered) in rows.items():
            with self.subTest(name):
                reply = self.client.exchange(frame, timeout=0.3)
                self.assertEqual(reply, b"\xFD\x04" + MASTER + b"\x06" if answered else None)

    def test_firmware_transfer(self):
        image = bytes(range(256)) * 5        # two blocks: 1024 and 256 bytes
        self.assertEqual(self.client.exchange(b"\xFE\x07" + MASTER + b"jmzpv"),
                         b"\xFD\x07" + MASTER + b"\x15")
        self.assertEqual(self.client.exchange(block(MASTER, 1, image[:1024])),
                         b"\xFD\x07" + MASTER + b"\x06")
        corrupt = bytearray(block(MASTER, 2, image[1024:]))
        corrupt[-1] ^= 1
        self.assertEqual(self.client.exchange(bytes(corrupt)), b"\xFD\x07" + MASTER + b"\x15")
        self.assertEqual(self.client.exchange(block(MASTER, 2, image[1024:])),
                         b"\xFD\x07" + MASTER + b"\x06")
        self.assertEqual(self.client.exchange(b"\xFE\x07" + MASTER + b"\x04"),
                         b"\xFD\x07" + MASTER + b"\x06")
        stats = self.sim.command(cmd="stats", master=0)
        self.assertIn('"firmware_bytes": 1280', stats)
        # a block without a boot request first is cancelled
        self.assertEqual(self.client.exchange(block(MASTER, 1, image[:16])),
                         b"\xFD\x07" + MASTER + b"\x18")

    def test_one_shot_block_answers_and_silent_end(self):
        image = bytes(range(256)) * 12       # three blocks: 1024, 1024 and 1024 bytes
        other = bytes(b ^ 0xFF for b in MASTER[:5]) + MASTER[5:]
        rows = [(1, 0x42, b"\xFD\x07" + MASTER + b"\x42"),
                (2, "silent", None),
                (2, "wrong_mac", b"\xFD\x07" + other + b"\x06"),
                (3, "short", b"\xFD\x07" + MASTER),
                (3, "long", b"\xFD\x07" + MASTER + b"\x06\x00")]
        for number, answer, reply in rows:
            with self.subTest(block=number, answer=answer):
                self.sim.fault(master=0, block_once={str(number): answer}, eot_silent=True)
                self.assertEqual(self.client.exchange(b"\xFE\x07" + MASTER + b"jmzpv"),
                                 b"\xFD\x07" + MASTER + b"\x15")
                for n in range(1, number):
                    self.assertEqual(self.client.exchange(
                        block(MASTER, n, image[1024 * (n - 1):1024 * n])),
                        b"\xFD\x07" + MASTER + b"\x06")
                chunk = image[1024 * (number - 1):1024 * number]
                self.assertEqual(self.client.exchange(block(MASTER, number, chunk),
                                                      timeout=0.3), reply)
                # used up: the same block again is taken as usual
                self.assertEqual(self.client.exchange(block(MASTER, number, chunk)),
                                 b"\xFD\x07" + MASTER + b"\x06")
                self.assertIsNone(self.client.exchange(b"\xFE\x07" + MASTER + b"\x04",
                                                       timeout=0.3))
                stats = json.loads(self.sim.command(cmd="stats", master=0)[3:])
                self.assertEqual(stats["block_log"][number - 1:],
                                 [[number, 1024, answer], [number, 1024, 6]])
                self.assertEqual(stats["firmware_bytes"], 1024 * number)
        self.assertEqual(self.sim.fault(master=0), "ok")

    def test_bad_one_shot_fault_is_refused(self):
        for spec in ({"0": 6}, {"x": 6}, {"1": "loud"}, {"1": 300}, [1]):
            with self.subTest(spec=spec):
                self.assertTrue(self.sim.fault(master=0, block_once=spec).startswith("error"))

    def test_wrong_boot_word_is_ignored(self):
        self.assertIsNone(self.client.exchange(b"\xFE\x07" + MASTER + b"quelt", timeout=0.3))

    def test_boot_mode_device(self):
        for text in (SEARCH, BOOT_SEARCH):
            replies = self.client.collect(text)
            self.assertIn(b"\xFD\x06" + BOOTDEV + b"\xFF\x01", replies)
        self.assertIsNone(self.client.exchange(tunnel(BOOTDEV, rtu("01 03 0C2C 0008"),
                                                      type_code=255), timeout=0.3))
        self.assertEqual(self.client.exchange(b"\xFE\x07" + BOOTDEV + b"jmzpv"),
                         b"\xFD\x07" + BOOTDEV + b"\x15")


if __name__ == "__main__":
    unittest.main()
