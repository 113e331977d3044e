"""The event loop that runs every handler on one thread (selectors and a timer heap), and the
watch for the signals that end it, which also tells who sent them."""

import heapq
import itertools
import os
import selectors
import signal
import sys
import threading
import time
import traceback


class Loop:
    def __init__(self):
        self.selector = selectors.DefaultSelector()
        self.timers = []
        self.seq = itertools.count()   # keeps timers due at one time in the order they were set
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


# The signals that end the simulator.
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

