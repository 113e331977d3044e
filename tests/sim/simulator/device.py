"""One simulated device: a network master with its boards, or a module in its boot loader.

Builds the master's register map from its fixture entry, serves Modbus request PDUs against it
(the same for the UDP tunnel and the serial line), carries out what writes to the command
registers ask for (reboot, factory restore, auto-negotiation), and keeps the counters that the
control command "stats" reports.
"""

import struct

from .boards import (BOARD_FIRMWARE_BASE, BOARD_MODEL_BASE, DESCRIPTOR_BASE, DESCRIPTOR_REGS, KINDS,
                     SERIES_CODE, STORE_ENABLE_BASE, STORE_SUPPORT_BASE, Board)
from .diag import log, verbose
from .faults import Faults
from .fixture import BOARD_KEYS, DEVICE_KEYS, SECTION_KEYS, FixtureError, check_keys, mac_text, parse_mac
from .framing import hex_text
from .registers import (COILS, DISCRETE, HOLDING, INPUT, MASTER_KEYS, MASTER_READ_ONLY, RegisterMap,
                        ip_regs, pack_bits, text_regs)

# Type codes of the search reply.
TYPE_MASTER = 21
TYPE_BOOT = 255
MASTER_MODEL_NUMBERS = ("QM9100", "QM9200")

# Command registers: writing COMMAND_WORD to reboot or restore acts; both triggers written
# non-zero start the auto-negotiation.
REBOOT_REG = 3101
RESTORE_REG = 3102
COMMAND_WORD = 0x5BB5
NEGOTIATE_TRIGGER_REGS = (30084, 30085)
NEGOTIATE_STATUS_REG = 30086
NEGOTIATE_PENDING_REG = 30090

BAUD_CODES = {1200: 0, 2400: 1, 4800: 2, 9600: 3, 19200: 4, 38400: 5, 57600: 6,
              115200: 7, 230400: 8}
PARITY_CODES = {"none": 0, "odd": 1, "even": 2}


class Device:
    """The device at position index of the fixture's "masters"."""

    def __init__(self, spec, index):
        self.spec = spec
        self.index = index
        check_keys("device %d" % index, spec, DEVICE_KEYS)
        for section, keys in SECTION_KEYS.items():
            check_keys("device %d %s" % (index, section), spec.get(section, {}), keys)
        if "mac" not in spec:
            raise FixtureError("device %d has no mac" % index)
        self.mac = parse_mac(spec["mac"])
        self.boot = bool(spec.get("boot", False))
        self.type = int(spec.get("type", TYPE_BOOT if self.boot else TYPE_MASTER)) & 0xFF
        self.address = int(spec.get("address", 1)) & 0xFF
        self.faults = Faults(spec.get("faults", {}))
        self.animate = bool(spec.get("animate", False))
        self.reboot_ms = int(spec.get("reboot_ms", 0))
        self.negotiation = spec.get("negotiation", {})
        self.stats = {}
        self.modbus_requests = 0   # received since start or the last fault command, for skip_nth
        self.last_reply = None     # for the stale-reply fault
        self.silent_until = 0.0    # restarting after a reboot: no answer to anything until then
        self.boot_session = None   # firmware transfer state after a boot request
        self.serial_boot_session = None  # the same for the serial boot loader
        self.source = None         # the address UDP replies come from (None: the system's choice)
        self.upgrade_target = None
        self.build_map()

    # -- register map ------------------------------------------------------------------
    def build_map(self):
        self.regs = RegisterMap(bool(self.spec.get("overlapping_registers", False)))
        self.boards = {}
        self.negotiate_triggers = set()
        self.negotiate_done_at = None
        if self.boot:
            return
        spec, regs = self.spec, self.regs
        model = spec.get("model", SERIES_CODE + "-" + MASTER_MODEL_NUMBERS[0] + "-ETH")
        firmware = spec.get("firmware", MASTER_MODEL_NUMBERS[0] + "-V2.3.1")
        net = dict(spec.get("network", {}))
        uart = dict(spec.get("uart", {}))
        mb = dict(spec.get("modbus", {}))
        web = dict(spec.get("web", {}))
        baud = uart.get("baud", 9600)
        if baud not in BAUD_CODES:
            raise FixtureError("unsupported baud rate %r" % (baud,))
        parity = uart.get("parity", "none")
        if parity not in PARITY_CODES:
            raise FixtureError("parity is one of %s" % sorted(PARITY_CODES))
        values = {
            "REG_MAP_KEY_DEV_PEND_NEGOTIATED": [int(self.negotiation.get("pending", 0))],
            "REG_MAP_KEY_FIRMWARE_STRING": text_regs(firmware, 8),
            "REG_MAP_KEY_LINK_DES_DOMAIN": text_regs(net.get("dest_domain", "192.168.1.200"), 64),
            "REG_MAP_KEY_LINK_DES_PORT": [net.get("dest_port", 502)],
            "REG_MAP_KEY_LINK_LOCAL_PORT": [net.get("local_port", 502)],
            "REG_MAP_KEY_LINK_TCP_RTU": [net.get("tcp_rtu", 0)],
            "REG_MAP_KEY_LINK_WORK_MODE": [net.get("work_mode", 0)],
            "REG_MAP_KEY_MB_ADDROFFSET": [mb.get("addr_offset", self.address)],
            "REG_MAP_KEY_MB_DATA_ENDIANNESS": [mb.get("endianness", 0)],
            "REG_MAP_KEY_MB_OFFLINE_FAULTOUTPUT": [mb.get("offline_fault_output", 0)],
            "REG_MAP_KEY_MB_OFFLINE_TIME": [mb.get("offline_time", 10)],
            "REG_MAP_KEY_MODULE_MODEL": text_regs(model, 12),
            "REG_MAP_KEY_NET_DHCP": [net.get("dhcp", 0)],
            "REG_MAP_KEY_NET_DNS1": ip_regs(net.get("dns1", "192.168.1.1")),
            "REG_MAP_KEY_NET_DNS2": ip_regs(net.get("dns2", "0.0.0.0")),
            "REG_MAP_KEY_NET_IPADDR": ip_regs(net.get("ip", "192.168.1.100")),
            "REG_MAP_KEY_NET_IPGATEWAY": ip_regs(net.get("gateway", "192.168.1.1")),
            "REG_MAP_KEY_NET_IPMASK": ip_regs(net.get("mask", "255.255.255.0")),
            "REG_MAP_KEY_NET_MAC_ADDR": [self.mac[0] << 8 | self.mac[1],
                                         self.mac[2] << 8 | self.mac[3],
                                         self.mac[4] << 8 | self.mac[5]],
            "REG_MAP_KEY_UART_BAUDRATE": [BAUD_CODES[baud]],
            "REG_MAP_KEY_UART_PARITY": [PARITY_CODES[parity]],
            "REG_MAP_KEY_WEB_PASSWORD": text_regs(web.get("password", "123456"), 3),
            "REG_MAP_KEY_WEB_USRNAME": text_regs(web.get("user", "admin"), 5),
        }
        self.keys = dict(MASTER_KEYS)
        for key, (start, count) in MASTER_KEYS.items():
            regs.define(HOLDING, start, values[key], writable=key not in MASTER_READ_ONLY)
        regs.define(HOLDING, REBOOT_REG, [0, 0], writable=True)            # reboot, restore
        regs.define(HOLDING, NEGOTIATE_TRIGGER_REGS[0], [0, 0], writable=True)
        regs.define(HOLDING, NEGOTIATE_STATUS_REG, [0])

        slots = {}
        next_slot = 0
        for bspec in spec.get("boards", []):
            check_keys("board", bspec, BOARD_KEYS)
            slot = int(bspec.get("slot", next_slot))
            if not 0 <= slot <= 15 or slot in slots:
                raise FixtureError("board slot %r is out of range or used twice" % (slot,))
            slots[slot] = bspec
            next_slot = slot + 1
        bases = dict.fromkeys(KINDS, 0)
        for slot in range(16):
            board = None
            if slot in slots:
                board = Board(slot, slots[slot], bases)
                if board.descriptor[3] == 0:
                    board = None     # a descriptor that declares an empty slot
            if board:
                self.boards[slot] = board
                board.place_in(regs)
                for k in KINDS:
                    bases[k] += board.counts[k]
                desc, model, fw = board.descriptor, board.model, board.firmware
                support = int(slots[slot].get("store_support", 1))
            else:
                desc, model, fw, support = bytes(2 * DESCRIPTOR_REGS), "NONE", "NONE", 0
            regs.define(HOLDING, STORE_SUPPORT_BASE + slot, [support])
            regs.define(HOLDING, STORE_ENABLE_BASE + slot, [0], writable=True)
            regs.define(HOLDING, BOARD_MODEL_BASE + 8 * slot, text_regs(model, 8))
            regs.define(HOLDING, BOARD_FIRMWARE_BASE + 8 * slot, text_regs(fw, 8))
            regs.define(HOLDING, DESCRIPTOR_BASE + DESCRIPTOR_REGS * slot,
                        [desc[2 * i] << 8 | desc[2 * i + 1] for i in range(DESCRIPTOR_REGS)])
        self.sync_floats()

    def sync_floats(self):
        for board in self.boards.values():
            board.sync_floats(self.regs)

    def refresh(self, now):
        """Brings the registers that change by themselves up to date before a read."""
        if self.boot:
            return
        if self.animate:
            for board in self.boards.values():
                board.animate(self.regs, now)
            self.sync_floats()
        done = self.negotiate_done_at is not None and now >= self.negotiate_done_at
        self.regs.store(HOLDING, NEGOTIATE_STATUS_REG, [1 if done else 0])
        if done:
            self.regs.store(HOLDING, NEGOTIATE_PENDING_REG, [0])

    def find_key(self, key, slot=None):
        if slot is None:
            return self.keys.get(key) if not self.boot else None
        board = self.boards.get(slot)
        return board.keys.get(key) if board else None

    def log_block(self, number, payload, answer):
        """Every firmware block as it came: number, data length and the answer given."""
        self.stats.setdefault("block_log", []).append([number, len(payload), answer])

    def count(self, name, n=1):
        self.stats[name] = self.stats.get(name, 0) + n

    def note_destination(self, kind, dest):
        """Where each request was addressed, for tests: {"tunnel": {"255.255.255.255": 12}}."""
        to = self.stats.setdefault("to", {}).setdefault(kind, {})
        key = dest or "unknown"
        to[key] = to.get(key, 0) + 1

    def own_ip(self):
        # A module in its boot loader has no register map: only an address the fixture gives.
        if self.boot:
            return dict(self.spec.get("network", {})).get("ip")
        return dict(self.spec.get("network", {})).get("ip", "192.168.1.100")

    # -- Modbus ------------------------------------------------------------------------
    def modbus_reply(self, pdu, now):
        """Serves one request PDU (function code and data); returns the reply PDU."""
        self.refresh(now)
        fc = pdu[0]
        if fc in (1, 2, 3, 4):
            if len(pdu) != 5:
                return bytes((fc | 0x80, 3))
            start, count = struct.unpack(">HH", pdu[1:5])
            limit = 2000 if fc in (1, 2) else 125
            if not 1 <= count <= limit:
                return bytes((fc | 0x80, 3))
            table = {1: COILS, 2: DISCRETE, 3: HOLDING, 4: INPUT}[fc]
            values = self.regs.read(table, start, count)
            if values is None:
                return bytes((fc | 0x80, 2))
            if fc in (1, 2):
                data = pack_bits(values)
            else:
                data = b"".join(struct.pack(">H", v) for v in values)
            return bytes((fc, len(data))) + data
        if fc in (5, 6):
            if len(pdu) != 5:
                return bytes((fc | 0x80, 3))
            addr, value = struct.unpack(">HH", pdu[1:5])
            if fc == 5:
                if value not in (0x0000, 0xFF00):
                    return bytes((fc | 0x80, 3))
                if self.regs.read(COILS, addr, 1) is None:
                    return bytes((fc | 0x80, 2))
                self.regs.store(COILS, addr, [1 if value else 0])
            else:
                if addr not in self.regs.writable:
                    return bytes((fc | 0x80, 2))
                self.write_holding(addr, [value], now)
            return bytes(pdu)
        if fc in (15, 16):
            if len(pdu) < 6:
                return bytes((fc | 0x80, 3))
            start, count, nbytes = struct.unpack(">HHB", pdu[1:6])
            data = pdu[6:]
            if fc == 15:
                ok = 1 <= count <= 1968 and nbytes == (count + 7) // 8 and len(data) == nbytes
                if not ok:
                    return bytes((fc | 0x80, 3))
                if self.regs.read(COILS, start, count) is None:
                    return bytes((fc | 0x80, 2))
                bits = [(data[i // 8] >> (i % 8)) & 1 for i in range(count)]
                self.regs.store(COILS, start, bits)
            else:
                ok = 1 <= count <= 123 and nbytes == 2 * count and len(data) == nbytes
                if not ok:
                    return bytes((fc | 0x80, 3))
                if any(a not in self.regs.writable for a in range(start, start + count)):
                    return bytes((fc | 0x80, 2))
                values = [data[2 * i] << 8 | data[2 * i + 1] for i in range(count)]
                self.write_holding(start, values, now)
            return bytes((fc,)) + struct.pack(">HH", start, count)
        return bytes((fc | 0x80, 1))

    def write_holding(self, start, values, now):
        self.regs.store(HOLDING, start, values)
        written = dict(zip(range(start, start + len(values)), values))
        if written.get(REBOOT_REG) == COMMAND_WORD:
            self.count("reboot")
            self.regs.store(HOLDING, REBOOT_REG, [0])
            # the device goes quiet while it restarts, right after this reply
            self.silent_until = now + self.reboot_ms / 1000.0
            log(self.name(), "reboot")
        if written.get(RESTORE_REG) == COMMAND_WORD:
            self.count("restore")
            log(self.name(), "factory restore")
            self.build_map()
            return
        for reg in NEGOTIATE_TRIGGER_REGS:
            if written.get(reg):
                self.negotiate_triggers.add(reg)
        if len(self.negotiate_triggers) == 2 and self.negotiate_done_at is None:
            self.count("negotiate")
            delay = int(self.negotiation.get("delay_ms", 0))
            self.negotiate_done_at = now + delay / 1000.0 if delay >= 0 else float("inf")
        self.sync_floats()

    def name(self):
        return "[%s]" % mac_text(self.mac)
    def serve_modbus(self, pdu, kind, now):
        """The reply PDU to a request that came by kind ("tunnel" or "serial"), or the exception
        fault's answer; None for an empty PDU."""
        if not pdu:
            return None
        start = struct.unpack(">H", pdu[1:3])[0] if len(pdu) >= 3 else None
        code = self.faults.exception_for(pdu[0], start) if self.faults.applies(kind) else None
        if code is not None:
            return bytes((pdu[0] | 0x80, code & 0xFF))
        reply = self.modbus_reply(pdu, now)
        if verbose():
            log(self.name(), "modbus %s -> %s" % (hex_text(pdu), hex_text(reply)))
        return reply
