"""Upgrade request, boot request and firmware blocks; a device in boot mode."""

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
