"""CRC-16/MODBUS and the byte orders the modules carry it in; the boot loader's words; hex text.

The CRC is computed bit by bit into one table (reflected polynomial 0xA001, initial value
0xFFFF, no final xor) and returns the conventional value: 0x4B37 for b"123456789".
"""

# The boot request's body (UDP command 0xFE07) and the serial boot loader's handshake
# (mirrors device/deviceconstants.h).
BOOT_WORD = b"jmzpv"

# Boot loader reply codes, on UDP and on the serial line alike.
NAK, ACK, MISMATCH, CAN = 0x15, 0x06, 0x07, 0x18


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


def hex_text(data):
    """Bytes as spaced hex for the logs: "01 03 00 00"."""
    return " ".join("%02X" % b for b in data)
