"""The simulator says on stderr why it ends, whatever ends it, so that a simulator gone in the
middle of a test leaves its reason in the test's output."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simharness import SIM, Sim, load_fixture  # noqa: E402


class ExitTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def last_line(self, sim):
        """Waits for the simulator to end; its exit status and the last line of its stderr."""
        sim.proc.wait(30)
        lines = sim.proc.stderr.read().decode().splitlines()
        sim.proc.stderr.close()
        return sim.proc.returncode, lines[-1] if lines else ""

    def test_each_way_of_ending_is_logged(self):
        me = "from pid %d" % os.getpid()
        rows = {
            "end of stdin": (lambda sim: sim.proc.stdin.close(), "end of stdin"),
            "quit command": (lambda sim: sim.command(cmd="quit"), "quit command"),
            "SIGTERM": (lambda sim: sim.proc.send_signal(signal.SIGTERM), "SIGTERM " + me),
            "SIGHUP": (lambda sim: sim.proc.send_signal(signal.SIGHUP), "SIGHUP " + me),
            "SIGINT": (lambda sim: sim.proc.send_signal(signal.SIGINT), "SIGINT " + me),
        }
        for name, (end, reason) in rows.items():
            with self.subTest(name):
                sim = Sim(load_fixture("one-master"), "--no-udp", stderr=subprocess.PIPE)
                self.addCleanup(sim.stop)
                end(sim)
                status, line = self.last_line(sim)
                self.assertEqual(status, 0)
                self.assertTrue(line.startswith("modsim: exiting with status 0: " + reason), line)

    def test_a_failed_start_is_logged_with_its_status(self):
        fixture = load_fixture("one-master")
        path = os.path.join(self.dir, "no-such-dir", "ttySIM")
        fixture["serial_ports"] = [{"path": path, "create": True}]
        with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
            json.dump(fixture, f)
            f.flush()
            run = subprocess.run(["/usr/bin/python3", SIM, f.name, "--no-udp"],
                                 stdin=subprocess.PIPE, capture_output=True, timeout=30)
        self.assertEqual(run.returncode, 2, run.stderr)
        last = run.stderr.decode().splitlines()[-1]
        self.assertTrue(last.startswith("modsim: exiting with status 2: cannot start: "), last)


if __name__ == "__main__":
    unittest.main()
