"""Helpers for the simulator's self-tests: start it, talk UDP to it, drive a pty.

The expected frames in the tests are written out by hand; the one CRC here (bit by bit)
only builds requests, and it is not the simulator's table-driven one.
"""

import json
import os
import select
import socket
import subprocess
import tempfile
import termios
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.environ.get("NETCFG_SIM", os.path.join(HERE, "modsim.py"))
LOCAL_IP = os.environ.get("NETCFG_TEST_LOCAL_IP", "10.77.0.1")
SEARCH = b"QLT-NETCFG-SRCH" * 2
BOOT_SEARCH = b"QLT-BOOT-SEARCH01" * 2


def require_private_network():
    """Refuses to go on when a real network card is visible: datagrams must stay here."""
    names = [name for _, name in socket.if_nameindex()]
    foreign = [n for n in names if n != "lo" and not n.startswith("veth")]
    if foreign:
        raise SystemExit("refusing to run outside a private network namespace: %s" % foreign)


def crc_bytes(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes((crc & 0xFF, crc >> 8))


def rtu(hex_text):
    """An RTU frame from its hex text without CRC, CRC appended."""
    data = bytes.fromhex(hex_text)
    return data + crc_bytes(data)


def tunnel(mac, rtu_frame, type_code=21, address=1):
    return b"\xFE\x09" + mac + bytes((type_code, address)) + crc_bytes(rtu_frame) + rtu_frame


def load_fixture(name):
    with open(os.path.join(HERE, "fixtures", name + ".json"), encoding="utf-8") as f:
        return json.load(f)


class Sim:
    """The simulator as a child process with a fixture written to a temporary file."""

    def __init__(self, fixture, *args, timeout=10.0, stderr=None):
        fd, self.path = tempfile.mkstemp(suffix=".json")
        with os.fdopen(fd, "w") as f:
            json.dump(fixture, f)
        self.proc = subprocess.Popen(["/usr/bin/python3", SIM, self.path, *args],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=stderr)
        self.buf = b""
        line = self.readline(timeout)
        if line != "READY":
            self.stop()
            raise RuntimeError("simulator did not start: %r" % line)

    def readline(self, timeout=5.0):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                return None
            self.buf += chunk
        line, _, self.buf = self.buf.partition(b"\n")
        return line.decode()

    def command(self, **cmd):
        self.proc.stdin.write((json.dumps(cmd) + "\n").encode())
        self.proc.stdin.flush()
        return self.readline()

    def fault(self, master=0, clear=True, **faults):
        return self.command(cmd="fault", master=master, clear=clear, set=faults)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdin.close()
        self.proc.stdout.close()
        os.unlink(self.path)


class Client:
    """The tool's side: a UDP socket on the test card address, local port 1902."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.sock.bind((LOCAL_IP, 1902))

    def send(self, data, to="255.255.255.255"):
        self.sock.sendto(data, (to, 1901))

    def recv(self, timeout=1.0):
        """One datagram and its sender, or (None, None)."""
        if not select.select([self.sock], [], [], timeout)[0]:
            return None, None
        return self.sock.recvfrom(65535)

    def drain(self):
        while self.recv(0)[0] is not None:
            pass

    def exchange(self, data, timeout=1.0):
        self.drain()
        self.send(data)
        return self.recv(timeout)[0]

    def collect(self, data, quiet=0.3):
        """Every datagram that arrives until none came for `quiet` seconds."""
        self.drain()
        self.send(data)
        out = []
        while True:
            reply, _ = self.recv(quiet)
            if reply is None:
                return out
            out.append(reply)

    def close(self):
        self.sock.close()


class Line:
    """The tool's end of a serial line (a pty path), raw."""

    def __init__(self, path):
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        termios.tcflush(self.fd, termios.TCIOFLUSH)

    def write(self, data):
        os.write(self.fd, data)

    def read(self, size, timeout=1.0):
        """Up to `size` bytes, as many as arrive before the timeout."""
        deadline = time.monotonic() + timeout
        out = b""
        while len(out) < size:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                break
            out += os.read(self.fd, size - len(out))
        return out

    def close(self):
        os.close(self.fd)
