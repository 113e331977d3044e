"""The simulator on UDP: search, Modbus tunnel, register layout, IP query."""

import json
import os
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import modsim  # noqa: E402
from simharness import (BOOT_SEARCH, SEARCH, Client, Sim, load_fixture,  # noqa: E402
                        require_private_network, rtu, tunnel)

MAC = bytes.fromhex("02514C000001")
FIRMWARE_REPLY = bytes.fromhex("01 03 10 51 4D 39 31 30 30 2D 56 32 2E 33 2E 31 00 00 00 B9 0D")


def setUpModule():
    require_private_network()


class UdpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = Sim(load_fixture("one-master"))
        cls.client = Client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.sim.stop()

    def modbus(self, frame):
        """The RTU reply inside the tunnel reply, after checking the tunnel header."""
        reply = self.client.exchange(tunnel(MAC, frame))
        self.assertIsNotNone(reply, "no tunnel reply")
        self.assertEqual(reply[:12], b"\xFD\x09" + MAC + b"\x15\x00\x00\x00")
        return reply[12:]

    def test_crc_check_values(self):
        self.assertEqual(modsim.crc16(b"123456789"), 0x4B37)
        self.assertEqual(modsim.rtu_crc(bytes.fromhex("01030000000A")), bytes.fromhex("C5CD"))
        self.assertEqual(modsim.block_crc(b"123456789"), bytes.fromhex("4B37"))

    def test_both_search_texts_are_answered_by_unicast(self):
        for text in (SEARCH, BOOT_SEARCH):
            self.client.drain()
            self.client.send(text)
            reply, sender = self.client.recv()
            self.assertEqual(reply, bytes.fromhex("FD06 02514C000001 15 01"))
            self.assertEqual(sender[1], 1901)

    def test_tunnelled_read_of_the_firmware_text(self):
        request = bytes.fromhex("FE09 02514C000001 1501 0000 01030C2C00088695")
        reply = self.client.exchange(request)
        self.assertEqual(reply, bytes.fromhex("FD09 02514C000001 1500 0000") + FIRMWARE_REPLY)

    def test_write_then_read_back(self):
        # holding register 30082 (destination port, 502 at start) := 8080, then read it
        self.assertEqual(self.modbus(rtu("01 06 7582 1F90")), rtu("01 06 7582 1F90"))
        self.assertEqual(self.modbus(bytes.fromhex("01 03 75 82 00 01 3E 2E")), rtu("01 03 02 1F90"))
        # several registers: the IP address 10.77.0.9
        self.assertEqual(self.modbus(rtu("01 10 7537 0002 04 0A4D 0009")), rtu("01 10 7537 0002"))
        self.assertEqual(self.modbus(rtu("01 03 7537 0002")), rtu("01 03 04 0A4D 0009"))
        # a coil of the relay board, written then read
        self.assertEqual(self.modbus(rtu("01 05 0003 FF00")), rtu("01 05 0003 FF00"))
        self.assertEqual(self.modbus(rtu("01 01 0000 0008")), rtu("01 01 01 0A"))

    def test_exceptions(self):
        rows = {
            "unknown address": (bytes.fromhex("01 03 4E 20 00 01 92 E8"),
                                bytes.fromhex("01 83 02 C0 F1")),
            "unknown function": (bytes.fromhex("01 07 41 E2"), bytes.fromhex("01 87 01 82 30")),
            "read-only register": (rtu("01 06 0C2C 1234"), rtu("01 86 02")),
            "count zero": (rtu("01 03 0C2C 0000"), rtu("01 83 03")),
        }
        for name, (request, expected) in rows.items():
            with self.subTest(name):
                self.assertEqual(self.modbus(request), expected)

    def test_io_blocks_and_parameters_follow_the_channel_bases(self):
        # temperatures of the fourth board: input registers 3500.. (215, -52, 1000, 0, 0, 0)
        self.assertEqual(self.modbus(bytes.fromhex("01 04 0D AC 00 06 B2 85")),
                         bytes.fromhex("01 04 0C 00 D7 FF CC 03 E8 00 00 00 00 00 00 3F ED"))
        # the fifth board's DI come after the first board's 8: discrete inputs 8..15
        self.assertEqual(self.modbus(rtu("01 02 0008 0008")), rtu("01 02 01 00"))
        self.assertEqual(self.modbus(rtu("01 02 0000 0008")), rtu("01 02 01 85"))
        # its DI filter at 5000 + 8, and nothing beyond the 16 DI channels
        self.assertEqual(self.modbus(rtu("01 03 1390 0008")), rtu("01 03 10" + "0006" * 8))
        self.assertEqual(self.modbus(rtu("01 03 1388 0011")), rtu("01 83 02"))
        # AO float of channel 1 (20 mA) at 1000 + 2: 20.0 as IEEE 754, high word first
        self.assertEqual(self.modbus(rtu("01 03 03EA 0002")), rtu("01 03 04 41A0 0000"))
        # descriptor of slot 2: 1 + 2 groups, current output x2, voltage output x2
        self.assertEqual(self.modbus(rtu("01 03 3FA4 0006")),
                         rtu("01 03 0C 0001 0203 0000 0007 0002 0900"))
        # model text of an empty slot
        self.assertEqual(self.modbus(rtu("01 03 0CD0 0002")), rtu("01 03 04 4E4F 4E45"))

    def test_requests_for_other_macs_or_units_get_no_reply(self):
        other_mac = tunnel(bytes.fromhex("02514C000099"), rtu("01 03 0C2C 0008"))
        other_unit = tunnel(MAC, rtu("02 03 0C2C 0008"))
        for request in (other_mac, other_unit):
            self.assertIsNone(self.client.exchange(request, timeout=0.3))

    def test_ip_query_and_its_acknowledgement(self):
        self.assertEqual(self.client.exchange(b"\xFE\x0B" + MAC + bytes((10, 77, 0, 1))),
                         b"\xFD\x0B" + MAC + b"\x15\x01")
        self.assertEqual(self.client.exchange(b"\xFE\x0B" + MAC + b"\x5B\xB5"), b"\xFD\x0B" + MAC)
        self.assertIn('"ipquery_from": "10.77.0.1"', self.sim.command(cmd="stats"))

    def test_negotiation_reboot_and_restore(self):
        self.assertEqual(self.modbus(rtu("01 03 7586 0001")), rtu("01 03 02 0000"))
        self.modbus(rtu("01 06 7584 0001"))
        self.modbus(rtu("01 06 7585 0001"))
        self.assertEqual(self.modbus(rtu("01 03 7586 0001")), rtu("01 03 02 0001"))
        self.modbus(rtu("01 06 7541 1234"))                 # local port
        self.assertEqual(self.modbus(rtu("01 06 0C1D 5BB5")), rtu("01 06 0C1D 5BB5"))
        self.assertEqual(self.modbus(rtu("01 06 0C1E 5BB5")), rtu("01 06 0C1E 5BB5"))
        self.assertEqual(self.modbus(rtu("01 03 7541 0001")), rtu("01 03 02 01F6"))
        self.assertEqual(self.modbus(rtu("01 03 7586 0001")), rtu("01 03 02 0000"))
        self.assertIn('"reboot": 1', self.sim.command(cmd="stats"))

    def test_control_get_and_set_by_key(self):
        self.assertEqual(self.sim.command(cmd="get", key="REG_MAP_KEY_NET_IPADDR"),
                         "ok [49320, 356]")
        self.assertEqual(self.sim.command(cmd="set", key="REG_MAP_KEY_AI_FLITER", board=1,
                                          values=[3, 3]), "ok")
        self.assertEqual(self.modbus(rtu("01 03 0FA0 0003")), rtu("01 03 06 0003 0003 0001"))
        self.assertTrue(self.sim.command(cmd="get", key="REG_MAP_KEY_AI_FLITER", board=9)
                        .startswith("error"))
        self.assertTrue(self.sim.command(cmd="nonsense").startswith("error"))


class AddressingTest(unittest.TestCase):
    """Each master answers from its own address when the host holds it; where every request was
    addressed is kept in the stats; a switch makes a master answer by broadcast."""

    @classmethod
    def setUpClass(cls):
        # A third address for the second master; netns-run's lo holds 10.77.0.1 and 10.77.0.2.
        subprocess.run(["ip", "addr", "add", "10.77.0.3/24", "dev", "lo"], check=True)
        cls.sim = Sim({"masters": [
            {"mac": "02:51:4C:00:00:0A", "address": 1, "network": {"ip": "10.77.0.2"}},
            {"mac": "02:51:4C:00:00:0B", "address": 2, "network": {"ip": "10.77.0.3"}},
            {"mac": "02:51:4C:00:00:0C", "address": 3, "network": {"ip": "192.168.9.9"}}]})
        cls.client = Client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.sim.stop()
        subprocess.run(["ip", "addr", "del", "10.77.0.3/24", "dev", "lo"], check=False)

    def stats(self, master):
        answer = self.sim.command(cmd="stats", master=master)
        self.assertTrue(answer.startswith("ok "), answer)
        return json.loads(answer[3:])

    def test_each_master_answers_from_its_own_address(self):
        self.client.drain()
        self.client.send(SEARCH)
        senders = {}
        for _ in range(3):
            reply, sender = self.client.recv()
            self.assertIsNotNone(reply)
            senders[reply[2:8].hex()] = sender
        self.assertEqual(senders["02514c00000a"], ("10.77.0.2", 1901))
        self.assertEqual(senders["02514c00000b"], ("10.77.0.3", 1901))
        # An address this host does not hold: the one the system picks, still port 1901.
        self.assertEqual(senders["02514c00000c"][1], 1901)

    def test_destinations_are_recorded(self):
        mac = bytes.fromhex("02514C00000B")
        self.client.collect(SEARCH)
        self.client.drain()
        self.client.send(tunnel(mac, rtu("02 03 0C2C 0008"), address=2), to="10.77.0.3")
        self.assertIsNotNone(self.client.recv()[0])
        self.client.send(tunnel(mac, rtu("02 03 0C2C 0008"), address=2))
        self.assertIsNotNone(self.client.recv()[0])
        to = self.stats(1)["to"]
        self.assertEqual(to["search"].get("255.255.255.255", 0), self.stats(1)["search"])
        self.assertEqual(to["tunnel"], {"10.77.0.3": 1, "255.255.255.255": 1})

    def test_broadcast_replies(self):
        # Replies go to 255.255.255.255 at the request's port: a socket bound to one address
        # misses them on Linux, one bound to every address gets them.
        wildcard = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        wildcard.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        wildcard.bind(("0.0.0.0", 1999))
        bound = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        bound.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        bound.bind((self.client.sock.getsockname()[0], 1998))
        try:
            self.assertEqual(self.sim.fault(master=0, reply_broadcast=True), "ok")
            mac = bytes.fromhex("02514C00000A")
            bound.sendto(tunnel(mac, rtu("01 03 0C2C 0008")), ("10.77.0.2", 1901))
            bound.settimeout(0.3)
            with self.assertRaises(socket.timeout):
                bound.recvfrom(65535)
            wildcard.sendto(tunnel(mac, rtu("01 03 0C2C 0008")), ("10.77.0.2", 1901))
            wildcard.settimeout(2.0)
            reply, sender = wildcard.recvfrom(65535)
            self.assertEqual(reply[:8], b"\xFD\x09" + mac)
            self.assertEqual(sender, ("10.77.0.2", 1901))
        finally:
            self.assertEqual(self.sim.fault(master=0), "ok")
            wildcard.close()
            bound.close()


if __name__ == "__main__":
    unittest.main()
