#!/usr/bin/python3
"""Module simulator: network masters with extension boards, and modules in boot mode.

Answers the UDP configuration protocol on port 1901 (search, Modbus tunnel, IP query,
upgrade and boot requests, firmware blocks) and serves Modbus RTU and the serial boot loader
on ptys, for any number of simulated devices described by a JSON fixture (see README.md beside
this file). It is written from the protocol description alone, with its own CRC and framing,
so that it never shares a mistake with the program under test. Its parts are in simulator/;
this file builds them from the fixture and the command line and runs them.

Usage: modsim.py FIXTURE.json [--bind ADDR] [--port N] [--no-udp] [--pty PATH] [--boot-pty PATH]
                  [--boot-image PATH] [--no-stdin] [-v]

Prints "READY" on stdout once every socket and serial line is open. Control commands are
JSON lines on stdin, each answered by one line on stdout ("ok ..." or "error ...").
The simulator ends at end of stdin (unless --no-stdin), on {"cmd": "quit"} or on SIGTERM,
SIGINT or SIGHUP, and says why on stderr as it exits.
Standard library only.
"""

import argparse
import json
import random
import sys
import traceback

# No compiled files in the source tree: scripts/demo runs the simulator as root.
sys.dont_write_bytecode = True

from simulator import diag  # noqa: E402
from simulator.control import ControlChannel  # noqa: E402
from simulator.device import Device  # noqa: E402
from simulator.diag import log, warn  # noqa: E402
from simulator.fixture import FIXTURE_KEYS, FixtureError, check_keys, parse_mac  # noqa: E402
# The self-tests check the CRC through this module.
from simulator.framing import block_crc, crc16, rtu_crc  # noqa: F401,E402
from simulator.loop import Loop, SignalWatcher  # noqa: E402
from simulator.serial_boot import BootLoaderLine  # noqa: E402
from simulator.serial_rtu import RtuSlaveLine  # noqa: E402
from simulator.udp import DEVICE_PORT, UdpServer  # noqa: E402


class Simulator:
    """Every device of a fixture with the UDP socket, serial lines and control channel that
    reach them, on one event loop."""

    def __init__(self, fixture, args):
        check_keys("fixture", fixture, FIXTURE_KEYS)
        self.loop = Loop()
        self.random = random.Random(1901)
        self.devices = []
        for i, spec in enumerate(fixture.get("masters", [])):
            self.devices.append(Device(spec, i))
        macs = [d.mac for d in self.devices]
        if len(set(macs)) != len(macs):
            raise FixtureError("two devices share a MAC")
        # Serial lines may name their devices by MAC text.
        self.by_mac = {d.mac: d for d in self.devices}
        udp_enabled = fixture.get("udp", True) and not args.no_udp
        bind = args.bind or fixture.get("bind", "0.0.0.0")
        port = args.port or int(fixture.get("port", DEVICE_PORT))
        self.udp = UdpServer(self, bind, port) if udp_enabled else None
        self.serial_lines = [self.serial_line(s) for s in fixture.get("serial_ports", [])]
        if args.pty:
            masters = [d.index for d in self.devices if not d.boot]
            self.serial_lines.append(self.serial_line({"path": args.pty, "create": True,
                                                       "masters": masters}))
        if args.boot_pty:
            boot = [d.index for d in self.devices if d.boot] or [0]
            spec = {"path": args.boot_pty, "create": True, "masters": boot[:1], "mode": "boot"}
            if args.boot_image:
                spec["image"] = args.boot_image
            self.serial_lines.append(self.serial_line(spec))
        self.control = ControlChannel(self) if not args.no_stdin else None

    def serial_line(self, spec):
        boot = isinstance(spec, dict) and spec.get("mode") == "boot"
        return BootLoaderLine(self, spec) if boot else RtuSlaveLine(self, spec)

    def device(self, selector):
        """The device at a fixture position, or with a MAC text; None when there is none."""
        if isinstance(selector, int) and not isinstance(selector, bool):
            return self.devices[selector] if 0 <= selector < len(self.devices) else None
        try:
            mac = parse_mac(selector)
        except FixtureError:
            return None
        return self.by_mac.get(mac)

    def start(self):
        if self.udp:
            self.udp.open()
        for line in self.serial_lines:
            line.open()
        if self.control:
            self.control.open()
        for dev in self.devices:
            self.start_garbage(dev)
        where = ["udp %s:%d" % (self.udp.bind, self.udp.port)] if self.udp else []
        where += ["serial %s" % line.path for line in self.serial_lines]
        log("listening on", ", ".join(where) or "nothing",
            "with", ", ".join(d.name() for d in self.devices))
        print("READY", flush=True)

    def stop(self):
        for line in self.serial_lines:
            line.close()

    def start_garbage(self, dev):
        for line in self.serial_lines:
            if dev in line.devices and line.mode == "modbus" and dev.faults.applies("serial"):
                line.start_garbage(dev)


def main(argv=None):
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
    diag.set_verbose(args.verbose)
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
            if diag.verbose():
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
