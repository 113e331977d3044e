"""The UDP configuration protocol on port 1901: the two searches, the Modbus tunnel (0xFE09),
the IP query (0xFE0B), the upgrade request (0xFE04) and the boot loader (0xFE07: boot request,
firmware blocks, end of transmission), with the faults that shape UDP replies.

Replies go by unicast to the sender's address and port (a socket bound to a unicast address does
not see broadcasts), each master's from its own IP address when this host holds it.
"""

import selectors
import socket
import struct
import time

from .diag import log, verbose, warn
from .fixture import mac_text, parse_mac
from .faults import truncate
from .framing import ACK, BOOT_WORD, CAN, NAK, block_crc, crc16, hex_text, rtu_crc

# Values the device firmware and the tool agree on (mirrors device/deviceconstants.h).
SEARCH_TEXT = b"QLT-NETCFG-SRCH" * 2          # 30-byte search datagram
BOOT_SEARCH_TEXT = b"QLT-BOOT-SEARCH01" * 2   # 34-byte search of the firmware tool
DEVICE_PORT = 1901
BROADCAST = "255.255.255.255"
# Linux's IP_PKTINFO: the address a datagram was sent to, and the source address of a reply.
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)


class UdpServer:
    def __init__(self, sim, bind, port):
        self.sim = sim
        self.bind = bind
        self.port = port
        self.sock = None
        self.pktinfo = False

    def open(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.sock.bind((self.bind, self.port))
        self.sock.setblocking(False)
        try:
            self.sock.setsockopt(socket.IPPROTO_IP, IP_PKTINFO, 1)
            self.pktinfo = True
        except OSError:
            warn("no IP_PKTINFO here: destinations unknown, every master answers from one address")
        self.assign_sources()
        self.sim.loop.selector.register(self.sock, selectors.EVENT_READ, self.on_udp)

    def assign_sources(self):
        """Each master answers from its own IP address (its network settings) when this host
        holds that address, as on a real network; otherwise from the address the system picks,
        the same for all (fixtures with addresses of another network)."""
        for dev in self.sim.devices:
            dev.source = None
            ip = dev.own_ip()
            if not self.pktinfo or self.bind != "0.0.0.0" or ip is None:
                continue
            probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                probe.bind((ip, 0))
                dev.source = ip
            except OSError:
                pass
            finally:
                probe.close()
            log(dev.name(), "answers from", dev.source or "the system's choice of address")

    def on_udp(self, mask):
        while True:
            try:
                data, ancillary, _, addr = self.sock.recvmsg(65535, socket.CMSG_SPACE(12))
            except (BlockingIOError, InterruptedError):
                return
            dest = None
            for level, kind, value in ancillary:
                if level == socket.IPPROTO_IP and kind == IP_PKTINFO and len(value) >= 12:
                    dest = socket.inet_ntoa(value[8:12])
            if verbose():
                log("udp %s:%d -> %s <- %s" % (addr[0], addr[1], dest, hex_text(data)))
            try:
                self.on_datagram(data, addr, dest)
            except Exception as e:     # a bad datagram must never end the simulator
                warn("datagram from %s dropped: %r" % (addr, e))

    COMMAND_KINDS = {0x09: "tunnel", 0x0B: "ipquery", 0x04: "upgrade", 0x07: "boot"}

    def on_datagram(self, data, addr, dest=None):
        now = time.monotonic()
        if data in (SEARCH_TEXT, BOOT_SEARCH_TEXT):
            kind = "search" if data == SEARCH_TEXT else "boot_search"
            for dev in self.sim.devices:
                if now < dev.silent_until:
                    continue
                dev.count(kind)
                dev.note_destination(kind, dest)
                self.send_reply(dev, "search", 0xFD06, bytes((dev.type, dev.address)), addr)
            return
        if len(data) < 8 or data[0] != 0xFE:
            log("not a request, ignored")
            return
        command, mac, body = data[1], data[2:8], data[8:]
        dev = self.sim.by_mac.get(bytes(mac))
        if dev is None:
            log("no device with MAC %s" % mac_text(mac))
            return
        if now < dev.silent_until:
            log(dev.name(), "restarting, request ignored")
            return
        handler = {0x09: self.on_tunnel, 0x0B: self.on_ip_query, 0x04: self.on_upgrade,
                   0x07: self.on_boot}.get(command)
        if handler is None:
            log(dev.name(), "command 0xFE%02X not served" % command)
            return
        dev.note_destination(self.COMMAND_KINDS[command], dest)
        handler(dev, body, addr, now)

    def on_tunnel(self, dev, body, addr, now):
        if dev.boot:
            log(dev.name(), "in boot mode: tunnel request ignored")
            return
        if len(body) < 4 + 4:
            log(dev.name(), "tunnel request too short")
            return
        sel_type, sel_addr, crc, rtu = body[0], body[1], bytes(body[2:4]), bytes(body[4:])
        if crc != rtu_crc(rtu):
            log(dev.name(), "tunnel CRC %s wrong (want %s): dropped"
                % (hex_text(crc), hex_text(rtu_crc(rtu))))
            return
        if crc16(rtu) != 0:
            log(dev.name(), "RTU CRC wrong: dropped")
            return
        if (sel_type, sel_addr) != (dev.type, dev.address):
            log(dev.name(), "selector bytes %02X %02X differ from type %d address %d"
                % (sel_type, sel_addr, dev.type, dev.address))
        unit = rtu[0]
        if unit != dev.address:
            log(dev.name(), "unit id %d is not this master's address %d: dropped"
                % (unit, dev.address))
            return
        dev.count("tunnel")
        dev.modbus_requests += 1
        reply = dev.serve_modbus(rtu[1:-2], "tunnel", now)
        if reply is None:
            return
        adu = bytes((unit,)) + reply
        adu += rtu_crc(adu)
        body = bytes((dev.type, 0x00)) + rtu_crc(adu) + adu
        self.send_reply(dev, "tunnel", 0xFD09, body, addr)

    def on_ip_query(self, dev, body, addr, now):
        if len(body) == 4:
            dev.count("ipquery")
            dev.stats["ipquery_from"] = ".".join(str(b) for b in body)
            self.send_reply(dev, "ipquery", 0xFD0B, bytes((dev.type, dev.address)), addr)
        elif bytes(body) == b"\x5B\xB5":
            dev.count("ipquery_ack")
            self.send_reply(dev, "ipquery", 0xFD0B, b"", addr)
        else:
            log(dev.name(), "IP query with a body of %d bytes ignored" % len(body))

    def on_upgrade(self, dev, body, addr, now):
        if len(body) < 4 or bytes(body[2:4]) != rtu_crc(body[4:]):
            log(dev.name(), "upgrade request malformed or CRC wrong: dropped")
            return
        data = body[4:]
        target = data[0] if data else None
        if not dev.boot and target != 0xFF and target not in dev.boards:
            log(dev.name(), "upgrade target %r is neither the master nor a board: dropped" % target)
            return
        dev.count("upgrade")
        dev.upgrade_target = target
        dev.stats["upgrade_target"] = target
        self.send_reply(dev, "upgrade", 0xFD04, bytes((ACK,)), addr)

    def on_boot(self, dev, body, addr, now):
        f = dev.faults
        if bytes(body) == BOOT_WORD:
            dev.count("boot")
            dev.boot_session = {"next": 1, "data": bytearray()}
            dev.stats["block_log"] = []            # the blocks of this transfer only
            code = f.get("boot_reply", NAK)        # NAK: the boot loader waits for block 1
        elif len(body) >= 7 and body[0] == 0x01:
            dev.count("blocks")
            number = int.from_bytes(body[1:5], "little")
            payload = bytes(body[5:-2])
            session = dev.boot_session
            shot = f.take_block_once(number)
            if shot is not None:
                self.block_once(dev, number, payload, shot, addr)
                return
            if session is None:
                code = CAN
            elif bytes(body[-2:]) != block_crc(body[:-2]):
                log(dev.name(), "block %d: CRC wrong" % number)
                code = NAK
            elif number == session["next"]:
                session["data"] += payload
                session["next"] += 1
                code = ACK
            elif number == session["next"] - 1:
                code = ACK                           # a resend of the block just taken
            else:
                log(dev.name(), "block %d out of order (want %d)" % (number, session["next"]))
                code = CAN
            code = f.get("block_reply", code)
            dev.log_block(number, payload, code)
        elif bytes(body) == b"\x04":
            dev.count("eot")
            session = dev.boot_session
            if session and session["data"]:
                dev.stats["firmware_bytes"] = len(session["data"])
                dev.stats["firmware_crc"] = "%04X" % crc16(session["data"])
                dev.count("upgrades_completed")
                code = ACK
            else:
                code = CAN
            dev.boot_session = None
            code = f.get("eot_reply", code)
            if f.get("eot_silent"):
                log(dev.name(), "end of transmission left unanswered (fault)")
                return
        else:
            log(dev.name(), "boot command with an unknown body ignored")
            return
        self.send_reply(dev, "boot", 0xFD07, bytes((int(code) & 0xFF,)), addr)

    def block_once(self, dev, number, payload, shot, addr):
        """Answers one block as a one-shot fault says; the block's data are not taken."""
        dev.log_block(number, payload, shot)
        log(dev.name(), "block %d: one-shot answer %r" % (number, shot))
        if shot == "silent":
            return
        mac = dev.mac
        if shot == "wrong_mac":
            mac = bytes(b ^ 0xFF for b in dev.mac[:5]) + dev.mac[5:]
        datagram = struct.pack(">H", 0xFD07) + mac
        if shot == "long":
            datagram += bytes((ACK, 0x00))
        elif shot != "short":
            datagram += bytes((ACK if shot == "wrong_mac" else shot,))
        self.sim.loop.call_later(0.0, lambda: self.sendto([datagram], addr, dev.source))

    def send_reply(self, dev, kind, method, body, addr):
        f = dev.faults
        datagram = bytearray(struct.pack(">H", method) + dev.mac + body)
        if f.applies(kind):
            if f.get("no_reply"):
                log(dev.name(), "reply withheld (fault)")
                return
            if kind == "tunnel" and f.skips(dev.modbus_requests):
                log(dev.name(), "no reply to request %d (fault)" % dev.modbus_requests)
                return
            wrong_mac = f.get("wrong_mac")
            if wrong_mac:
                datagram[2:8] = (parse_mac(wrong_mac) if isinstance(wrong_mac, str)
                                 else bytes(b ^ 0xFF for b in dev.mac[:5]) + dev.mac[5:])
            wrong_method = f.get("wrong_method")
            if wrong_method:
                m = int(wrong_method) if not isinstance(wrong_method, bool) else 0xFD03
                datagram[0:2] = struct.pack(">H", m)
            if f.get("bad_crc") and kind == "tunnel":
                datagram[10] ^= 0xFF
                datagram[11] ^= 0xFF
            datagram = truncate(bytes(datagram), f.get("truncate"))
            delay = int(f.get("delay_ms", 0)) / 1000.0
            out = [bytes(datagram)]
            if f.get("stale") and dev.last_reply is not None:
                out.insert(0, dev.last_reply)
            if f.get("duplicate"):
                out.append(bytes(datagram))
        else:
            delay, out = 0.0, [bytes(datagram)]
        dev.last_reply = bytes(datagram)
        if f.applies(kind) and f.get("reply_broadcast"):
            # To every host of the segment, at the port the request came from.
            addr = (BROADCAST, addr[1])
        source = dev.source
        if delay > 0:
            self.sim.loop.call_later(delay, lambda: self.sendto(out, addr, source))
        else:
            self.sendto(out, addr, source)

    def sendto(self, datagrams, addr, source=None):
        for d in datagrams:
            if verbose():
                log("udp %s:%d -> %s from %s" % (addr[0], addr[1], hex_text(d), source or "any"))
            try:
                if source:
                    info = struct.pack("i4s4s", 0, socket.inet_aton(source), bytes(4))
                    self.sock.sendmsg([d], [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, addr)
                else:
                    self.sock.sendto(d, addr)
            except OSError as e:
                warn("send to %s failed: %s" % (addr, e))
