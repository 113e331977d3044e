"""The four Modbus tables of a device, the master's register keys, and the forms values take in
registers (texts, IPv4 addresses, 16-bit words, float copies, packed bits)."""

import struct

from .fixture import FixtureError

COILS, DISCRETE, INPUT, HOLDING = 0, 1, 2, 3
TABLE_NAMES = {"coils": COILS, "discrete": DISCRETE, "input": INPUT, "holding": HOLDING}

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


def text_regs(text, count):
    """A text two characters a register, the first in the high byte, padded with zeros."""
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


class RegisterMap:
    """The four tables of one device: address -> 16-bit value, and which holding registers
    accept writes."""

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

