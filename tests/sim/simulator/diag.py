"""What the simulator says on stderr: its traffic with -v, warnings always."""

import sys

_verbose = False


def set_verbose(on):
    global _verbose
    _verbose = bool(on)


def verbose():
    return _verbose


def log(*parts):
    if _verbose:
        print("modsim:", *parts, file=sys.stderr, flush=True)


def warn(*parts):
    print("modsim:", *parts, file=sys.stderr, flush=True)
