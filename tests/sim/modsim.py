#!/usr/bin/python3
"""Module simulator: network masters with extension boards, and modules in boot mode.

Answers the UDP configuration protocol on port 1901 (search, Modbus tunnel, IP query,
upgrade and boot requests, firmware blocks) and serves Modbus RTU on serial ptys, for
any number of simulated devices described by a JSON fixture (see README.md beside this
file). It is written from the protocol description alone, with its own CRC and framing,
so that it never shares a mistake with the program under test.

Usage: modsim.py FIXTURE.json [--bind ADDR] [--port N] [--no-udp] [--pty PATH] [--boot-pty PATH]
                  [--no-stdin] [-v]

Prints "READY" on stdout once every socket and serial line is open. Control commands are
JSON lines on stdin, each answered by one line on stdout ("ok ..." or "error ...").
The simulator ends at end of stdin (unless --no-stdin), on {"cmd": "quit"} or on SIGTERM,
SIGINT or SIGHUP, and says why on stderr as it exits.
Standard library only.
"""

import argparse
import hashlib
import heapq
import itertools
import json
import math
import os
import random
import selectors
import signal
import socket
import struct
import sys
import termios
import threading
import time
import traceback
import tty

# Values the device firmware and the tool agree on (mirrors device/deviceconstants.h).
SEARCH_TEXT = b"QLT-NETCFG-SRCH" * 2          # 30-byte search datagram
BOOT_SEARCH_TEXT = b"QLT-BOOT-SEARCH01" * 2   # 34-byte search of the firmware tool
BOOT_WORD = b"jmzpv"                          # body of the boot request 0xFE07
DEVICE_PORT = 1901
BROADCAST = "255.255.255.255"
# Linux's IP_PKTINFO: the address a datagram was sent to, and the source address of a reply.
IP_PKTINFO = getattr(socket, "IP_PKTINFO", 8)
TYPE_MASTER = 21
TYPE_BOOT = 255
MASTER_MODEL_NUMBERS = ("QM9100", "QM9200")
SERIES_CODE = "QLT"

REBOOT_REG = 3101
RESTORE_REG = 3102
COMMAND_WORD = 0x5BB5
NEGOTIATE_TRIGGER_REGS = (30084, 30085)
NEGOTIATE_STATUS_REG = 30086
NEGOTIATE_PENDING_REG = 30090

# Boot loader reply codes.
NAK, ACK, MISMATCH, CAN = 0x15, 0x06, 0x07, 0x18
# Serial boot loader: a block on the line (header, number, complement, 1024 data bytes, sum), and
# how long a frame cut short waits for the rest.
SERIAL_BLOCK_SIZE = 3 + 1024 + 1
PARTIAL_FRAME_TIMEOUT = 0.5

COILS, DISCRETE, INPUT, HOLDING = 0, 1, 2, 3
TABLE_NAMES = {"coils": COILS, "discrete": DISCRETE, "input": INPUT, "holding": HOLDING}

# Channel type code of a descriptor group -> IO kind.
KIND_OF_CODE = {1: "di", 2: "do", 5: "do", 3: "ai", 10: "ai", 6: "ai", 8: "ai", 11: "ai",
                4: "ao", 7: "ao", 9: "ao", 12: "temp"}
KINDS = ("di", "ai", "do", "ao", "temp")
# Factory AI sampling range per channel type: 4-20 mA, +-20 mA, 0-10 V, +-10 V.
AI_DEFAULT_RANGE = {6: 1, 3: 2, 10: 2, 8: 5, 11: 6}

BAUD_CODES = {1200: 0, 2400: 1, 4800: 2, 9600: 3, 19200: 4, 38400: 5, 57600: 6,
              115200: 7, 230400: 8}
PARITY_CODES = {"none": 0, "odd": 1, "even": 2}

# Master register map: key -> (start, count).
MASTER_KEYS = {
    "REG_MAP_KEY_DEV_PEND_NEGOTIATED": (30090, 1),
    "REG_MAP_KEY_FIRMWARE_STRING": (3116, 8),
    "REG_MAP_KEY_LINK_DES_DOMAIN": (30018, 64),
    "REG_MAP_KEY_LINK_DES_PORT": (30082, 1),
    "REG_MAP_KEY_LINK_LOCAL_PORT": (30017, 1),
    "REG_MAP_KEY_LINK_TCP_RTU": (30083, 1),
    "REG_MAP_KEY_LINK_WORK_MODE": (30002, 1),
    "REG_MAP_KEY_MB_ADDROFFSET": (3100, 1),
    "REG_MAP_KEY_MB_DATA_ENDIANNESS": (3124, 1),
    "REG_MAP_KEY_MB_OFFLINE_FAULTOUTPUT": (3126, 1),
    "REG_MAP_KEY_MB_OFFLINE_TIME": (3125, 1),
    "REG_MAP_KEY_MODULE_MODEL": (3104, 12),
    "REG_MAP_KEY_NET_DHCP": (30003, 1),
    "REG_MAP_KEY_NET_DNS1": (30013, 2),
    "REG_MAP_KEY_NET_DNS2": (30015, 2),
    "REG_MAP_KEY_NET_IPADDR": (30007, 2),
    "REG_MAP_KEY_NET_IPGATEWAY": (30011, 2),
    "REG_MAP_KEY_NET_IPMASK": (30009, 2),
    "REG_MAP_KEY_NET_MAC_ADDR": (30004, 3),
    "REG_MAP_KEY_UART_BAUDRATE": (30000, 1),
    "REG_MAP_KEY_UART_PARITY": (30001, 1),
    "REG_MAP_KEY_WEB_PASSWORD": (30096, 3),
    "REG_MAP_KEY_WEB_USRNAME": (30091, 5),
}
MASTER_READ_ONLY = {"REG_MAP_KEY_DEV_PEND_NEGOTIATED", "REG_MAP_KEY_FIRMWARE_STRING",
                    "REG_MAP_KEY_MODULE_MODEL", "REG_MAP_KEY_NET_MAC_ADDR"}

# Per-channel parameter keys of a board: key -> (kind whose base and count apply, offset, default).
BOARD_CHANNEL_KEYS = {
    "REG_MAP_KEY_DI_FLITER": ("di", 5000, 6),
    "REG_MAP_KEY_DI_COUNTING_METHOD": ("di", 8000, 0),
    "REG_MAP_KEY_DI_COUNTING_CLEAR_METHOD": ("di", 10000, 0),
    "REG_MAP_KEY_DO_FAULT_OUTPUT": ("do", 7000, 0),
    "REG_MAP_KEY_DO_POWERDOWN_PUTPUT": ("do", 10500, 0),
    "REG_MAP_KEY_DO_PULSE_COUNT": ("do", 11000, 0),
    "REG_MAP_KEY_DO_PULSE_FREQUENCY": ("do", 12500, 50),
    "REG_MAP_KEY_DO_WORK_MODE": ("do", 13000, 0),
    "REG_MAP_KEY_AI_SAMPLING_RANGE": ("ai", 3500, None),   # by channel type
    "REG_MAP_KEY_AI_FLITER": ("ai", 4000, 1),
    "REG_MAP_KEY_AO_OUTPUT_RANGE": ("ao", 4500, 0),
    "REG_MAP_KEY_AO_FAULT_OUTPUT_VALUE": ("ao", 9000, 0),
    "REG_MAP_KEY_AO_POWERON_VALUE": ("ao", 9500, 0),
    "REG_MAP_KEY_AO_FAULT_OUTPUT_EN": ("ao", 14000, 0),
    "REG_MAP_KEY_TEMP_Compensation": ("temp", 14500, 0),
    "REG_MAP_KEY_TEMP_UINT": ("temp", 14756, 0),
    "REG_MAP_KEY_TEMP_FILTERING": ("temp", 15012, 1),
    "REG_MAP_KEY_TEMP_CHEN": ("temp", 15268, 0),
}
STORE_SUPPORT_BASE = 3168   # + slot, read-only
STORE_ENABLE_BASE = 3184    # + slot
BOARD_MODEL_BASE = 3200     # + 8 * slot, 8 registers
BOARD_FIRMWARE_BASE = 16000  # + 8 * slot, 8 registers
DESCRIPTOR_BASE = 16256     # + 18 * slot, 18 registers
DESCRIPTOR_REGS = 18

REPLY_KINDS = ("search", "tunnel", "ipquery", "upgrade", "boot", "serial", "serial_boot")
FAULT_NAMES = {"no_reply", "reply_broadcast", "delay_ms", "wrong_mac", "wrong_method", "bad_crc", "exception",
               "truncate", "duplicate", "stale", "skip_nth", "garbage", "split", "split_gap_ms",
               "boot_reply", "block_reply", "eot_reply", "block_once", "eot_silent", "block_delay_ms",
               "eot_delay_ms", "on"}

FIXTURE_KEYS = {"bind", "port", "udp", "masters", "serial_ports"}
DEVICE_KEYS = {"mac", "address", "type", "boot", "model", "firmware", "network", "uart", "modbus",
               "web", "negotiation", "reboot_ms", "animate", "boards", "faults",
               "overlapping_registers"}
SECTION_KEYS = {
    "network": {"dhcp", "ip", "mask", "gateway", "dns1", "dns2", "work_mode", "local_port",
                "dest_port", "dest_domain", "tcp_rtu"},
    "uart": {"baud", "parity"},
    "modbus": {"addr_offset", "endianness", "offline_time", "offline_fault_output"},
    "web": {"user", "password"},
    "negotiation": {"pending", "delay_ms"},
}
BOARD_KEYS = {"slot", "groups", "descriptor", "model", "firmware", "io", "params", "store_support"}
PORT_KEYS = {"path", "create", "masters", "baud", "byte_delay_ms", "response_delay_ms", "mode", "image"}
NUMERIC_FAULTS = {"delay_ms", "split_gap_ms", "boot_reply", "block_reply", "eot_reply", "block_delay_ms",
                  "eot_delay_ms"}
# One-shot answers to a given firmware block besides a reply code: no reply, a reply from
# another MAC, a reply without its code byte, a reply with one byte too many.
BLOCK_ONCE_WORDS = ("silent", "wrong_mac", "short", "long")

VERBOSE = False


# Temperature register values that report a state instead of a temperature (as 16-bit words).
TEMP_STATUS_CODES = {0x7FFF, 0x8000, 0x7FFE, 0x8001, 0x8002, 0x7FFD}


def log(*parts):
    if VERBOSE:
        print("modsim:", *parts, file=sys.stderr, flush=True)


def warn(*parts):
    print("modsim:", *parts, file=sys.stderr, flush=True)


class FixtureError(Exception):
    pass


def check_keys(what, obj, allowed):
    """A misspelt key would silently leave a default in place: refuse it instead."""
    if not isinstance(obj, dict):
        raise FixtureError("%s must be a JSON object" % what)
    unknown = set(obj) - allowed
    if unknown:
        raise FixtureError("%s: unknown keys %s" % (what, sorted(unknown)))


# ---------------------------------------------------------------------------------------
# CRC-16/MODBUS, computed bit by bit into one table (reflected polynomial 0xA001,
# initial value 0xFFFF, no final xor). Returns the conventional value: 0x4B37 for
# b"123456789". Modbus RTU sends its low-order byte first.

def _crc_table():
    table = []
    for i in range(256):
        c = i
        for _ in range(8):
            c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
        table.append(c)
    return table


_CRC_TABLE = _crc_table()


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc = (crc >> 8) ^ _CRC_TABLE[(crc ^ b) & 0xFF]
    return crc


def rtu_crc(data):
    """The two CRC bytes as Modbus RTU and the UDP tunnel carry them (low-order byte first)."""
    c = crc16(data)
    return bytes((c & 0xFF, c >> 8))


def block_crc(data):
    """The two CRC bytes of a firmware block (most significant byte first)."""
    c = crc16(data)
    return bytes((c >> 8, c & 0xFF))


def hexs(data):
    return " ".join("%02X" % b for b in data)


# ---------------------------------------------------------------------------------------
# Fixture value helpers

def parse_mac(text):
    parts = str(text).replace("-", ":").split(":")
    if len(parts) != 6:
        raise FixtureError("bad MAC %r" % (text,))
    try:
        mac = bytes(int(p, 16) for p in parts)
    except ValueError:
        raise FixtureError("bad MAC %r" % (text,))
    return mac


def mac_text(mac):
    return ":".join("%02X" % b for b in mac)


def text_regs(text, count):
    data = str(text).encode("utf-8")[:2 * count]
    data += bytes(2 * count - len(data))
    return [data[2 * i] << 8 | data[2 * i + 1] for i in range(count)]


def ip_regs(text):
    try:
        parts = [int(p) for p in str(text).split(".")]
    except ValueError:
        raise FixtureError("bad IPv4 address %r" % (text,))
    if len(parts) != 4 or any(not 0 <= p <= 255 for p in parts):
        raise FixtureError("bad IPv4 address %r" % (text,))
    return [parts[0] << 8 | parts[1], parts[2] << 8 | parts[3]]


def u16(v):
    return int(v) & 0xFFFF


def s16(v):
    return v - 0x10000 if v & 0x8000 else v


def float_regs(value):
    raw = struct.pack(">f", value)
    return [raw[0] << 8 | raw[1], raw[2] << 8 | raw[3]]


def pack_bits(values):
    out = bytearray((len(values) + 7) // 8)
    for i, v in enumerate(values):
        if v:
            out[i // 8] |= 1 << (i % 8)
    return bytes(out)


def parse_descriptor(desc):
    """Channel counts and type lists of a 36-byte descriptor, as the board reads them."""
    counts = dict.fromkeys(KINDS, 0)
    types = {k: [] for k in KINDS}
    groups = desc[3]
    for g in range(1, groups):
        if 6 + 3 * g >= 34:    # later groups lie outside the 34-byte record
            break
        code, n = desc[4 + 3 * g], desc[6 + 3 * g]
        kind = KIND_OF_CODE.get(code)
        if kind:
            counts[kind] += n
            types[kind] += [code] * n
    return counts, types


def build_descriptor(slot, groups):
    if len(groups) > 9:
        raise FixtureError("slot %d: at most 9 channel groups fit a descriptor" % slot)
    desc = bytearray(2 * DESCRIPTOR_REGS)
    desc[0], desc[1], desc[2] = 0x00, 0x01, slot
    desc[3] = len(groups) + 1
    for g, group in enumerate(groups, start=1):
        if not isinstance(group, (list, tuple)) or len(group) != 2:
            raise FixtureError("slot %d: a group is [type code, count], got %r" % (slot, group))
        code, count = int(group[0]), int(group[1])
        if not (0 <= code <= 255 and 0 <= count <= 255):
            raise FixtureError("slot %d: group %r out of range" % (slot, group))
        desc[4 + 3 * g] = code
        desc[6 + 3 * g] = count
    return bytes(desc)


def default_board_model(counts):
    text = SERIES_CODE + "-" + "".join("%d%s" % (counts[k], k.upper()) for k in KINDS if counts[k])
    return text[:16] if counts and any(counts.values()) else SERIES_CODE + "-EMPTY"


# ---------------------------------------------------------------------------------------
# Register map of one master

class RegisterMap:
    def __init__(self, overlapping=False):
        self.tables = {COILS: {}, DISCRETE: {}, INPUT: {}, HOLDING: {}}
        self.writable = set()          # holding registers that accept writes
        self.overlapping = overlapping  # a register defined twice keeps its first value

    def define(self, table, start, values, writable=False):
        t = self.tables[table]
        for i, v in enumerate(values):
            a = start + i
            if a in t and a <= 0xFFFF and self.overlapping:
                continue
            if a > 0xFFFF or a in t:
                raise FixtureError("register %d of table %d defined twice or out of range"
                                   % (a, table))
            t[a] = u16(v)
            if writable and table == HOLDING:
                self.writable.add(a)

    def read(self, table, start, count):
        t = self.tables[table]
        out = []
        for a in range(start, start + count):
            if a not in t:
                return None
            out.append(t[a])
        return out

    def store(self, table, start, values):
        t = self.tables[table]
        for i, v in enumerate(values):
            t[start + i] = u16(v)


class Board:
    def __init__(self, slot, spec, bases):
        self.slot = slot
        self.spec = spec
        if "descriptor" in spec:
            try:
                desc = bytes.fromhex(spec["descriptor"].replace(" ", ""))
            except ValueError:
                raise FixtureError("slot %d: descriptor is not hex" % slot)
            if len(desc) > 2 * DESCRIPTOR_REGS:
                raise FixtureError("slot %d: descriptor longer than 36 bytes" % slot)
            desc += bytes(2 * DESCRIPTOR_REGS - len(desc))
        else:
            desc = build_descriptor(slot, spec.get("groups", []))
        self.descriptor = desc
        self.counts, self.types = parse_descriptor(desc)
        self.bases = dict(bases)
        self.model = spec.get("model", default_board_model(self.counts))
        self.firmware = spec.get("firmware", "V1.00")

    def define(self, regs):
        b, c, n = self.bases, self.counts, self.slot
        io = self.spec.get("io", {})
        unknown = set(io) - set(KINDS)
        if unknown:
            raise FixtureError("slot %d: unknown io kinds %s" % (n, sorted(unknown)))

        def initial(kind):
            values = [u16(v) for v in io.get(kind, [])][:c[kind]]
            return values + [0] * (c[kind] - len(values))

        self.io_start = {"di": (DISCRETE, b["di"]), "ai": (INPUT, b["ai"]),
                         "do": (COILS, b["do"]), "ao": (HOLDING, b["ao"]),
                         "temp": (INPUT, 3500 + b["temp"])}
        self.float_start = {"ai": (INPUT, 1000 + 2 * b["ai"]), "ao": (HOLDING, 1000 + 2 * b["ao"]),
                            "temp": (INPUT, 3756 + 2 * b["temp"])}
        for kind in KINDS:
            table, start = self.io_start[kind]
            regs.define(table, start, initial(kind), writable=True)
        for kind in ("ai", "ao", "temp"):
            table, start = self.float_start[kind]
            regs.define(table, start, [0] * (2 * c[kind]), writable=(kind == "ao"))
        params = self.spec.get("params", {})
        unknown = set(params) - set(BOARD_CHANNEL_KEYS)
        if unknown:
            raise FixtureError("slot %d: unknown parameter keys %s" % (n, sorted(unknown)))
        self.keys = {}
        for key, (kind, offset, default) in BOARD_CHANNEL_KEYS.items():
            count = c[kind]
            start = (b[kind] + offset) & 0xFFFF
            self.keys[key] = (start, count)
            if default is None:
                values = [AI_DEFAULT_RANGE.get(t, 0) for t in self.types["ai"]]
            else:
                values = [default] * count
            given = [u16(v) for v in params.get(key, [])][:count]
            values[:len(given)] = given
            regs.define(HOLDING, start, values, writable=True)
        self.keys["REG_MAP_KEY_SLAVE_STROE_FUNCTION_SUPPORT"] = (STORE_SUPPORT_BASE + n, 1)
        self.keys["REG_MAP_KEY_SLAVE_STROE_ENABLE"] = (STORE_ENABLE_BASE + n, 1)
        self.keys["REG_MAP_KEY_MODULE_MODEL"] = (BOARD_MODEL_BASE + 8 * n, 8)
        self.keys["REG_MAP_KEY_FIRMWARE_STRING"] = (BOARD_FIRMWARE_BASE + 8 * n, 8)

    def animate(self, regs, t):
        """Moves inputs slowly so that a demo shows live values."""
        for ch in range(self.counts["ai"]):
            code = self.types["ai"][ch]
            voltage = code in (8, 11)
            centre, swing = (5000, 3000) if voltage else (12000, 6000)
            value = centre + swing * math.sin(t / 4.0 + ch * 0.7)
            regs.store(INPUT, self.io_start["ai"][1] + ch, [int(value)])
        given = self.spec.get("io", {}).get("temp", [])
        for ch in range(self.counts["temp"]):
            # A channel that starts on a status code (no sensor, disabled, ...) keeps it.
            if ch < len(given) and u16(given[ch]) in TEMP_STATUS_CODES:
                continue
            value = 250 + 40 * math.sin(t / 10.0 + ch * 1.3)
            regs.store(INPUT, self.io_start["temp"][1] + ch, [int(value)])
        for ch in range(self.counts["di"]):
            regs.store(DISCRETE, self.io_start["di"][1] + ch, [(int(t / 2) + ch) % 3 == 0])

    def sync_floats(self, regs):
        for kind, scale in (("ai", 1000.0), ("ao", 1000.0), ("temp", 10.0)):
            table, start = self.io_start[kind]
            ftable, fstart = self.float_start[kind]
            values = regs.read(table, start, self.counts[kind])
            words = []
            for v in values:
                words += float_regs(s16(v) / scale)
            regs.store(ftable, fstart, words)


# ---------------------------------------------------------------------------------------
# Faults

class Faults:
    def __init__(self, spec=None):
        self.values = {}
        self.update(spec or {})

    def update(self, spec):
        unknown = set(spec) - FAULT_NAMES
        if unknown:
            raise FixtureError("unknown faults %s" % sorted(unknown))
        for name in NUMERIC_FAULTS & set(spec):
            try:
                int(spec[name])
            except (TypeError, ValueError):
                raise FixtureError("fault %s takes a number" % name)
        once = spec.get("block_once")
        if once is not None:
            if not isinstance(once, dict):
                raise FixtureError("fault block_once takes {block number: code or word}")
            for k, v in once.items():
                if not str(k).isdigit() or int(k) < 1:
                    raise FixtureError("block_once: %r is not a block number" % (k,))
                if not (isinstance(v, int) and not isinstance(v, bool) and 0 <= v <= 255) \
                        and v not in BLOCK_ONCE_WORDS:
                    raise FixtureError("block_once: %r is neither a code nor one of %s"
                                       % (v, BLOCK_ONCE_WORDS))
            spec = dict(spec, block_once={str(int(k)): v for k, v in once.items()})
        on = spec.get("on")
        if on is not None and (not isinstance(on, list) or set(on) - set(REPLY_KINDS)):
            raise FixtureError("fault 'on' takes a list of %s" % (REPLY_KINDS,))
        for k, v in spec.items():
            if v is None or v is False:
                self.values.pop(k, None)
            else:
                self.values[k] = v

    def get(self, name, default=None):
        return self.values.get(name, default)

    def applies(self, kind):
        on = self.values.get("on")
        return on is None or kind in on

    def take_block_once(self, number):
        """The one-shot answer set for this block, used up by this call; None when none is set."""
        once = self.values.get("block_once")
        if not once:
            return None
        return once.pop(str(number), None)

    def skip(self, n):
        s = self.values.get("skip_nth")
        if s is None:
            return False
        return n in s if isinstance(s, list) else n == s

    def exception_for(self, function, start):
        e = self.values.get("exception")
        if e is None:
            return None
        if isinstance(e, dict):
            if "function" in e and e["function"] != function:
                return None
            if "start" in e and e["start"] != start:
                return None
            return int(e.get("code", 4))
        return int(e)


# ---------------------------------------------------------------------------------------
# One simulated device

class Device:
    def __init__(self, sim, spec, index):
        self.sim = sim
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
        self.requests = 0          # Modbus requests received, for skip_nth
        self.last_reply = None     # for the stale-reply fault
        self.silent_until = 0.0
        self.boot_session = None   # firmware transfer state after a boot request
        self.serial_session = None  # the same for the serial boot loader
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
                board.define(regs)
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
    def modbus(self, pdu, now):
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


# ---------------------------------------------------------------------------------------
# Event loop: one thread, selectors plus a timer heap

class Loop:
    def __init__(self):
        self.selector = selectors.DefaultSelector()
        self.timers = []
        self.seq = itertools.count()
        self.running = True
        self.stop_reason = None

    def stop(self, reason):
        """Ends run() after the current handler; the first reason given is the one logged."""
        self.running = False
        if self.stop_reason is None:
            self.stop_reason = reason

    def call_at(self, when, fn):
        heapq.heappush(self.timers, (when, next(self.seq), fn))

    def call_later(self, delay, fn):
        self.call_at(time.monotonic() + max(0.0, delay), fn)

    def run(self):
        while self.running:
            timeout = None
            if self.timers:
                timeout = max(0.0, self.timers[0][0] - time.monotonic())
            for key, mask in self.selector.select(timeout):
                self.guarded(key.data, mask)
            now = time.monotonic()
            while self.timers and self.timers[0][0] <= now and self.running:
                _, _, fn = heapq.heappop(self.timers)
                self.guarded(fn)

    @staticmethod
    def guarded(fn, *args):
        # A fault in one handler is reported but must not take the fixture down mid-test.
        try:
            fn(*args)
        except Exception:
            traceback.print_exc(file=sys.stderr)


# ---------------------------------------------------------------------------------------
# Signals that end the simulator

END_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


def sender_text(pid):
    if pid <= 0:
        return "from outside this process's view (pid 0)"
    try:
        with open("/proc/%d/comm" % pid, encoding="utf-8", errors="replace") as f:
            name = f.read().strip()
    except OSError:
        name = "already gone"
    return "from pid %d (%s)" % (pid, name)


class SignalWatcher:
    """Takes the ending signals on a thread of its own, where sigwaitinfo tells who sent them:
    a simulator that vanishes in the middle of a test must leave its killer's name in the log.
    The signals are blocked everywhere else; the loop is woken through a pipe and ends after
    the handler it is in."""

    def __init__(self, loop):
        self.loop = loop
        self.reason = None
        self.wake_r, self.wake_w = os.pipe()
        os.set_blocking(self.wake_r, False)
        loop.selector.register(self.wake_r, selectors.EVENT_READ, self.on_wake)
        threading.Thread(target=self.watch, name="signals", daemon=True).start()

    @staticmethod
    def block():
        # Called before any thread starts, so that every thread inherits the mask.
        signal.pthread_sigmask(signal.SIG_BLOCK, END_SIGNALS)

    def watch(self):
        while True:
            info = signal.sigwaitinfo(END_SIGNALS)
            self.reason = "%s %s" % (signal.Signals(info.si_signo).name, sender_text(info.si_pid))
            os.write(self.wake_w, b"x")

    def on_wake(self, mask):
        try:
            os.read(self.wake_r, 64)
        except BlockingIOError:
            return
        self.loop.stop(self.reason)


# ---------------------------------------------------------------------------------------
# Serial line: a Modbus RTU slave on a pty

class SerialPort:
    def __init__(self, sim, spec):
        self.sim = sim
        check_keys("serial port", spec, PORT_KEYS)
        self.path = spec.get("path")
        if not self.path:
            raise FixtureError("a serial port needs a path")
        self.create = bool(spec.get("create", False))
        sel = spec.get("masters", [0])
        if not isinstance(sel, list):
            sel = [sel]
        self.devices = [sim.device(s) for s in sel]
        self.mode = spec.get("mode", "modbus")
        if self.mode not in ("modbus", "boot"):
            raise FixtureError("serial port %s: mode is \"modbus\" or \"boot\"" % self.path)
        if any(d is None or (d.boot and self.mode == "modbus") for d in self.devices):
            raise FixtureError("serial port %s: unknown master or boot-mode device" % self.path)
        if self.mode == "boot" and len(self.devices) != 1:
            raise FixtureError("serial port %s: a boot loader line serves one device" % self.path)
        self.image_path = spec.get("image")
        self.response_delay = int(spec.get("response_delay_ms", 0)) / 1000.0
        self.byte_delay = int(spec.get("byte_delay_ms", 0)) / 1000.0
        baud = int(spec.get("baud", 0))
        self.byte_time = 10.0 / baud if baud > 0 else 0.0
        self.inbuf = bytearray()
        self.flush_timer = 0
        self.busy_until = 0.0      # when the last scheduled byte leaves
        self.outbuf = bytearray()
        self.slave_fd = None
        self.garbage_running = False

    def open(self):
        if self.create:
            self.fd, self.slave_fd = os.openpty()
            tty.setraw(self.slave_fd)
            if os.path.islink(self.path):
                os.unlink(self.path)
            os.symlink(os.ttyname(self.slave_fd), self.path)
        else:
            self.fd = os.open(self.path, os.O_RDWR | os.O_NOCTTY)
            tty.setraw(self.fd)
            termios.tcflush(self.fd, termios.TCIOFLUSH)
        os.set_blocking(self.fd, False)
        self.sim.loop.selector.register(self.fd, selectors.EVENT_READ, self.on_event)

    def close(self):
        if self.create and os.path.islink(self.path):
            os.unlink(self.path)

    def on_event(self, mask):
        if mask & selectors.EVENT_WRITE:
            self.flush_out()
        if not mask & selectors.EVENT_READ:
            return
        try:
            data = os.read(self.fd, 4096)
        except BlockingIOError:
            return
        except OSError as e:    # the other end went away (socat ended)
            warn("serial %s: %s; line closed" % (self.path, e))
            self.sim.loop.selector.unregister(self.fd)
            return
        if not data:
            return
        log("serial %s <- %s" % (self.path, hexs(data)))
        self.inbuf += data
        if self.mode == "boot":
            self.boot_parse()
        else:
            self.parse()

    def parse(self):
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
                log("serial %s: bad frame dropped: %s" % (self.path, hexs(self.inbuf)))
                self.inbuf.clear()
                return
            del self.inbuf[:size]
            self.on_frame(frame)
        if self.inbuf:
            # whatever stays after a silence is one frame of unknown length, or noise
            self.flush_timer += 1
            token = self.flush_timer
            self.sim.loop.call_later(0.05, lambda: self.on_silence(token))

    def on_silence(self, token):
        if token != self.flush_timer or not self.inbuf:
            return
        frame = bytes(self.inbuf)
        self.inbuf.clear()
        if len(frame) >= 4 and crc16(frame) == 0:
            self.on_frame(frame)
        else:
            log("serial %s: noise dropped: %s" % (self.path, hexs(frame)))

    def on_frame(self, frame):
        unit, pdu = frame[0], frame[1:-2]
        now = time.monotonic()
        targets = [d for d in self.devices if unit == 0 or d.address == unit]
        for dev in targets:
            if now < dev.silent_until:
                continue
            dev.count("serial")
            dev.requests += 1
            reply = self.sim.serve_modbus(dev, pdu, "serial", now)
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
            if f.get("no_reply") or f.skip(dev.requests):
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

    @staticmethod
    def reply_frames(dev, frame, faulty):
        """What goes out for one reply: the stale and duplicate faults add copies."""
        frames = [frame]
        if faulty and dev.faults.get("stale") and dev.last_reply is not None:
            frames.insert(0, dev.last_reply)
        dev.last_reply = frame
        if faulty and dev.faults.get("duplicate"):
            frames.append(frame)
        return frames

    def reply_delay(self, dev, faulty):
        return self.response_delay + (int(dev.faults.get("delay_ms", 0)) / 1000.0 if faulty else 0)

    def send(self, data, when):
        """Writes data at the given time or after what is already scheduled, byte by byte
        when a line speed or inter-byte delay is set."""
        step = self.byte_time + self.byte_delay
        start = max(when, self.busy_until)
        if step <= 0:
            self.busy_until = start
            self.sim.loop.call_at(start, lambda: self.write(data))
            return
        for i, b in enumerate(data):
            self.sim.loop.call_at(start + i * step, lambda b=b: self.write(bytes((b,))))
        self.busy_until = start + len(data) * step

    def write(self, data, drop_if_full=False):
        log("serial %s -> %s" % (self.path, hexs(data)))
        if self.outbuf:
            if not drop_if_full:
                self.outbuf += data
            return
        try:
            n = os.write(self.fd, data)
        except BlockingIOError:
            n = 0
        except OSError as e:
            warn("serial %s: write failed: %s" % (self.path, e))
            return
        if n < len(data) and not drop_if_full:
            self.outbuf += data[n:]
            self.sim.loop.selector.modify(self.fd, selectors.EVENT_READ | selectors.EVENT_WRITE,
                                          self.on_event)

    def flush_out(self):
        try:
            n = os.write(self.fd, bytes(self.outbuf))
        except BlockingIOError:
            return
        except OSError:
            n = len(self.outbuf)
        del self.outbuf[:n]
        if not self.outbuf:
            self.sim.loop.selector.modify(self.fd, selectors.EVENT_READ, self.on_event)

    # -- serial boot loader ---------------------------------------------------------------
    # The device side of the serial firmware transfer. The boot word (the handshake) is answered
    # NAK: ready for block 1. A block is 0x01, the block number's low byte, its complement, 1024
    # data bytes and their 8-bit sum; it is answered ACK when taken (or when it repeats the block
    # just taken), NAK when damaged, CAN when out of order (which ends the session). EOT (0x04)
    # ends the image: ACK when blocks came, else CAN.

    def boot_parse(self):
        dev = self.devices[0]
        while self.inbuf:
            if self.inbuf.startswith(BOOT_WORD):
                del self.inbuf[:len(BOOT_WORD)]
                dev.count("boot")
                dev.serial_session = {"next": 1, "data": bytearray()}
                dev.stats["block_log"] = []
                self.boot_reply(dev, NAK, "boot_reply")
                continue
            if BOOT_WORD.startswith(bytes(self.inbuf)):
                self.arm_partial_timeout()
                return                   # the start of a handshake: wait for the rest
            if dev.serial_session is None:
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
                self.boot_block(dev, frame)
            elif head == 0x04:
                del self.inbuf[:1]
                self.boot_eot(dev)
            else:
                log("serial %s: noise byte %02X dropped" % (self.path, head))
                del self.inbuf[:1]

    def arm_partial_timeout(self):
        # a block or handshake cut short is dropped after a silence and answered NAK, as a
        # receiver that timed out asks for the block again
        self.flush_timer += 1
        token = self.flush_timer
        self.sim.loop.call_later(PARTIAL_FRAME_TIMEOUT, lambda: self.on_partial_timeout(token))

    def on_partial_timeout(self, token):
        if token != self.flush_timer or not self.inbuf:
            return
        dev = self.devices[0]
        log("serial %s: %d bytes of an unfinished frame dropped" % (self.path, len(self.inbuf)))
        self.inbuf.clear()
        if dev.serial_session is not None:
            self.boot_reply(dev, NAK)

    def boot_block(self, dev, frame):
        dev.count("blocks")
        f = dev.faults
        faulty = f.applies("serial_boot")
        session = dev.serial_session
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
                self.boot_reply(dev, ACK, extra=b"\x00")
                return
            self.boot_reply(dev, ACK if shot == "wrong_mac" else shot)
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
            dev.serial_session = None
        dev.log_block(number, data, code)
        self.boot_reply(dev, code, "block_reply", late="block_delay_ms")

    def boot_eot(self, dev):
        dev.count("eot")
        session = dev.serial_session
        dev.serial_session = None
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
        self.boot_reply(dev, code, "eot_reply", late="eot_delay_ms")

    def boot_reply(self, dev, code, fault=None, extra=b"", late=None):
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
        # A repeated or stale reply goes out in one burst with the reply, as a device's UART
        # sends its bytes back to back (at the line speed, when one is set).
        self.send(b"".join(self.reply_frames(dev, bytes((code & 0xFF,)) + extra, faulty)), when)

    def start_garbage(self, dev):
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


def truncate(data, spec):
    if spec is None or spec is False:
        return data
    if spec is True:
        return data[:len(data) // 2]
    n = int(spec)
    return data[:n] if n >= 0 else data[:max(0, len(data) + n)]


def split_frame(frame, spec):
    if not spec:
        return [frame]
    sizes = spec if isinstance(spec, list) else [int(spec)]
    pieces, pos = [], 0
    for size in sizes:
        if pos >= len(frame):
            break
        pieces.append(frame[pos:pos + int(size)])
        pos += int(size)
    if pos < len(frame):
        pieces.append(frame[pos:])
    return pieces


# ---------------------------------------------------------------------------------------
# The simulator: UDP protocol, control channel

class Simulator:
    def __init__(self, fixture, args):
        check_keys("fixture", fixture, FIXTURE_KEYS)
        self.loop = Loop()
        self.random = random.Random(1901)
        self.devices = []
        for i, spec in enumerate(fixture.get("masters", [])):
            self.devices.append(Device(self, spec, i))
        macs = [d.mac for d in self.devices]
        if len(set(macs)) != len(macs):
            raise FixtureError("two devices share a MAC")
        self.udp_enabled = fixture.get("udp", True) and not args.no_udp
        self.bind = args.bind or fixture.get("bind", "0.0.0.0")
        self.port = args.port or int(fixture.get("port", DEVICE_PORT))
        self.serial_ports = [SerialPort(self, s) for s in fixture.get("serial_ports", [])]
        if args.pty:
            masters = [d.index for d in self.devices if not d.boot]
            self.serial_ports.append(SerialPort(self, {"path": args.pty, "create": True,
                                                       "masters": masters}))
        if args.boot_pty:
            boot = [d.index for d in self.devices if d.boot] or [0]
            port = {"path": args.boot_pty, "create": True, "masters": boot[:1], "mode": "boot"}
            if args.boot_image:
                port["image"] = args.boot_image
            self.serial_ports.append(SerialPort(self, port))
        self.use_stdin = not args.no_stdin
        self.stdin_buf = bytearray()
        self.sock = None
        self.pktinfo = False
        self.by_mac = {d.mac: d for d in self.devices}

    def device(self, selector):
        if isinstance(selector, int) and not isinstance(selector, bool):
            return self.devices[selector] if 0 <= selector < len(self.devices) else None
        try:
            mac = parse_mac(selector)
        except FixtureError:
            return None
        return self.by_mac.get(mac)

    def start(self):
        if self.udp_enabled:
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
            self.loop.selector.register(self.sock, selectors.EVENT_READ, self.on_udp)
        for port in self.serial_ports:
            port.open()
        if self.use_stdin:
            try:
                self.loop.selector.register(sys.stdin.fileno(), selectors.EVENT_READ,
                                            self.on_stdin)
                os.set_blocking(sys.stdin.fileno(), False)
            except (OSError, ValueError):   # a file or /dev/null cannot be watched
                warn("stdin cannot be watched: taking no commands")
        for dev in self.devices:
            self.start_garbage(dev)
        where = ["udp %s:%d" % (self.bind, self.port)] if self.udp_enabled else []
        where += ["serial %s" % p.path for p in self.serial_ports]
        log("listening on", ", ".join(where) or "nothing",
            "with", ", ".join(d.name() for d in self.devices))
        print("READY", flush=True)

    def stop(self):
        for port in self.serial_ports:
            port.close()

    def start_garbage(self, dev):
        for port in self.serial_ports:
            if dev in port.devices and port.mode == "modbus" and dev.faults.applies("serial"):
                port.start_garbage(dev)

    # -- UDP -----------------------------------------------------------------------------
    def assign_sources(self):
        """Each master answers from its own IP address (its network settings) when this host
        holds that address, as on a real network; otherwise from the address the system picks,
        the same for all (fixtures with addresses of another network)."""
        for dev in self.devices:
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
            if VERBOSE:
                log("udp %s:%d -> %s <- %s" % (addr[0], addr[1], dest, hexs(data)))
            try:
                self.on_datagram(data, addr, dest)
            except Exception as e:     # a bad datagram must never end the simulator
                warn("datagram from %s dropped: %r" % (addr, e))

    COMMAND_KINDS = {0x09: "tunnel", 0x0B: "ipquery", 0x04: "upgrade", 0x07: "boot"}

    def on_datagram(self, data, addr, dest=None):
        now = time.monotonic()
        if data in (SEARCH_TEXT, BOOT_SEARCH_TEXT):
            kind = "search" if data == SEARCH_TEXT else "boot_search"
            for dev in self.devices:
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
        dev = self.by_mac.get(bytes(mac))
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
            log(dev.name(), "tunnel CRC %s wrong (want %s): dropped" % (hexs(crc), hexs(rtu_crc(rtu))))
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
        dev.requests += 1
        reply = self.serve_modbus(dev, rtu[1:-2], "tunnel", now)
        if reply is None:
            return
        adu = bytes((unit,)) + reply
        adu += rtu_crc(adu)
        body = bytes((dev.type, 0x00)) + rtu_crc(adu) + adu
        self.send_reply(dev, "tunnel", 0xFD09, body, addr)

    def serve_modbus(self, dev, pdu, kind, now):
        if not pdu:
            return None
        start = struct.unpack(">H", pdu[1:3])[0] if len(pdu) >= 3 else None
        code = dev.faults.exception_for(pdu[0], start) if dev.faults.applies(kind) else None
        if code is not None:
            return bytes((pdu[0] | 0x80, code & 0xFF))
        reply = dev.modbus(pdu, now)
        if VERBOSE:
            log(dev.name(), "modbus %s -> %s" % (hexs(pdu), hexs(reply)))
        return reply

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
        self.loop.call_later(0.0, lambda: self.sendto([datagram], addr, dev.source))

    def send_reply(self, dev, kind, method, body, addr):
        f = dev.faults
        datagram = bytearray(struct.pack(">H", method) + dev.mac + body)
        if f.applies(kind):
            if f.get("no_reply"):
                log(dev.name(), "reply withheld (fault)")
                return
            if kind == "tunnel" and f.skip(dev.requests):
                log(dev.name(), "no reply to request %d (fault)" % dev.requests)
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
            self.loop.call_later(delay, lambda: self.sendto(out, addr, source))
        else:
            self.sendto(out, addr, source)

    def sendto(self, datagrams, addr, source=None):
        for d in datagrams:
            if VERBOSE:
                log("udp %s:%d -> %s from %s" % (addr[0], addr[1], hexs(d), source or "any"))
            try:
                if source:
                    info = struct.pack("i4s4s", 0, socket.inet_aton(source), bytes(4))
                    self.sock.sendmsg([d], [(socket.IPPROTO_IP, IP_PKTINFO, info)], 0, addr)
                else:
                    self.sock.sendto(d, addr)
            except OSError as e:
                warn("send to %s failed: %s" % (addr, e))

    # -- control -------------------------------------------------------------------------
    def on_stdin(self, mask):
        try:
            data = os.read(sys.stdin.fileno(), 65536)
        except BlockingIOError:
            return
        if not data:
            self.loop.stop("end of stdin")
            return
        self.stdin_buf += data
        while b"\n" in self.stdin_buf:
            line, _, rest = bytes(self.stdin_buf).partition(b"\n")
            self.stdin_buf = bytearray(rest)
            if line.strip():
                print(self.control(line), flush=True)

    def control(self, line):
        try:
            cmd = json.loads(line)
            if not isinstance(cmd, dict):
                raise ValueError("a command is a JSON object")
            return self.run_command(cmd)
        except (ValueError, FixtureError, KeyError, TypeError) as e:
            return "error %s" % e

    def run_command(self, cmd):
        name = cmd.get("cmd")
        if name == "ping":
            return "ok"
        if name == "quit":
            self.loop.stop("quit command")
            return "ok"
        if name == "write":
            index = int(cmd.get("port", 0))
            if not 0 <= index < len(self.serial_ports):
                raise ValueError("no serial port %d" % index)
            self.serial_ports[index].write(bytes.fromhex(cmd.get("hex", "")))
            return "ok"
        dev = self.device(cmd.get("master", 0))
        if dev is None:
            raise ValueError("no such master %r" % (cmd.get("master"),))
        if name == "fault":
            if cmd.get("clear"):
                dev.faults = Faults()
            dev.faults.update(cmd.get("set", {}))
            dev.requests = 0
            dev.last_reply = None
            self.start_garbage(dev)
            return "ok"
        if name == "stats":
            return "ok " + json.dumps(dev.stats, sort_keys=True)
        if name in ("get", "set"):
            if dev.boot:
                raise ValueError("a boot-mode device has no registers")
            table, start, count = self.locate(dev, cmd)
            if name == "get":
                dev.refresh(time.monotonic())
                values = dev.regs.read(table, start, count)
                if values is None:
                    raise ValueError("registers %d..%d not defined" % (start, start + count - 1))
                return "ok " + json.dumps(values)
            values = cmd["values"]
            if not isinstance(values, list) or dev.regs.read(table, start, len(values)) is None:
                raise ValueError("values do not fit defined registers")
            dev.regs.store(table, start, values)
            dev.sync_floats()
            return "ok"
        raise ValueError("unknown command %r" % (name,))

    def locate(self, dev, cmd):
        if "key" in cmd:
            found = dev.find_key(cmd["key"], cmd.get("board"))
            if found is None:
                raise ValueError("no key %r there" % (cmd["key"],))
            start, count = found
            return HOLDING, start, count
        table = TABLE_NAMES.get(cmd.get("table", "holding"))
        if table is None:
            raise ValueError("table is one of %s" % sorted(TABLE_NAMES))
        start = int(cmd["start"])
        count = int(cmd.get("count", len(cmd.get("values", [])) or 1))
        return table, start, count


def main(argv=None):
    global VERBOSE
    parser = argparse.ArgumentParser(description="Simulated network master modules.")
    parser.add_argument("fixture", help="JSON fixture file")
    parser.add_argument("--bind", help="UDP address to listen on (default 0.0.0.0)")
    parser.add_argument("--port", type=int, help="UDP port (default 1901)")
    parser.add_argument("--no-udp", action="store_true", help="serial lines only")
    parser.add_argument("--pty", metavar="PATH",
                        help="also serve every master on a new pty, linked at PATH")
    parser.add_argument("--boot-pty", metavar="PATH",
                        help="serve the first boot-mode device's serial boot loader on a new pty")
    parser.add_argument("--boot-image", metavar="PATH",
                        help="write every image the --boot-pty boot loader takes to PATH")
    parser.add_argument("--no-stdin", action="store_true",
                        help="take no commands on stdin and keep running at its end")
    parser.add_argument("-v", "--verbose", action="store_true", help="log traffic to stderr")
    args = parser.parse_args(argv)
    VERBOSE = args.verbose
    status, reason = serve(args)
    # Always said, -v or not: a test that finds its simulator gone needs to know why.
    warn("exiting with status %d: %s" % (status, reason))
    return status


def serve(args):
    """Runs the simulator until something ends it; the exit status and why it ended."""
    SignalWatcher.block()
    try:
        with open(args.fixture, encoding="utf-8") as f:
            fixture = json.load(f)
        sim = Simulator(fixture, args)
    except (OSError, ValueError, TypeError, FixtureError) as e:
        return 2, "cannot load fixture %s: %s" % (args.fixture, e)
    SignalWatcher(sim.loop)
    try:
        try:
            sim.start()
        except OSError as e:
            if VERBOSE:
                traceback.print_exc(file=sys.stderr)
            return 2, "cannot start: %s" % e
        sim.loop.run()
    except Exception as e:      # not a handler's fault (those are caught): the loop itself broke
        traceback.print_exc(file=sys.stderr)
        return 1, "unexpected error: %r" % e
    finally:
        sim.stop()
    return 0, sim.loop.stop_reason


if __name__ == "__main__":
    sys.exit(main())
