"""The fault switches of a device (set in the fixture or by the control command "fault"), and
the reply shapes they make: cut short, or sent in pieces."""

from .fixture import FixtureError

# The replies a fault can be limited to with "on".
REPLY_KINDS = ("search", "tunnel", "ipquery", "upgrade", "boot", "serial", "serial_boot")
FAULT_NAMES = {"no_reply", "reply_broadcast", "delay_ms", "wrong_mac", "wrong_method", "bad_crc", "exception",
               "truncate", "duplicate", "stale", "skip_nth", "garbage", "split", "split_gap_ms",
               "boot_reply", "block_reply", "eot_reply", "block_once", "eot_silent", "block_delay_ms",
               "eot_delay_ms", "duplicate_gap_ms", "on"}
NUMERIC_FAULTS = {"delay_ms", "split_gap_ms", "boot_reply", "block_reply", "eot_reply", "block_delay_ms",
                  "eot_delay_ms", "duplicate_gap_ms"}
# One-shot answers to a given firmware block besides a reply code: no reply, a reply from
# another MAC, a reply without its code byte, a reply with one byte too many.
BLOCK_ONCE_WORDS = ("silent", "wrong_mac", "short", "long")


class Faults:
    """The switches set on one device: name -> value; a switch set to false or null is dropped."""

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

    def skips(self, n):
        """Whether the n-th Modbus request goes unanswered (skip_nth)."""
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


def truncate(data, spec):
    """A reply cut to the truncate fault's length: N bytes, N fewer when negative, half for true."""
    if spec is None or spec is False:
        return data
    if spec is True:
        return data[:len(data) // 2]
    n = int(spec)
    return data[:n] if n >= 0 else data[:max(0, len(data) + n)]


def split_frame(frame, spec):
    """A serial reply in the split fault's pieces, what is left over last."""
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

