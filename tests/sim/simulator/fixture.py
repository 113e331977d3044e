"""What a fixture may hold, and the refusal of one that holds anything else.

A misspelt key would silently leave a default in place, so every object of a fixture is checked
against its list of keys; MAC addresses are parsed here too, as fixtures and control commands
both name devices by them.
"""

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


class FixtureError(Exception):
    pass


def check_keys(what, obj, allowed):
    """A misspelt key would silently leave a default in place: refuse it instead."""
    if not isinstance(obj, dict):
        raise FixtureError("%s must be a JSON object" % what)
    unknown = set(obj) - allowed
    if unknown:
        raise FixtureError("%s: unknown keys %s" % (what, sorted(unknown)))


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
