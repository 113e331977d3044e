"""Extension boards: the descriptor a master reports for each slot, the IO blocks a board places
in its master's tables, its per-channel parameter keys, and the moving values of the demo."""

import math

from .fixture import FixtureError
from .registers import COILS, DISCRETE, HOLDING, INPUT, float_regs, s16, u16

SERIES_CODE = "QLT"

# Channel type code of a descriptor group -> IO kind.
KIND_OF_CODE = {1: "di", 2: "do", 5: "do", 3: "ai", 10: "ai", 6: "ai", 8: "ai", 11: "ai",
                4: "ao", 7: "ao", 9: "ao", 12: "temp"}
KINDS = ("di", "ai", "do", "ao", "temp")
# Factory AI sampling range per channel type: 4-20 mA, +-20 mA, 0-10 V, +-10 V.
AI_DEFAULT_RANGE = {6: 1, 3: 2, 10: 2, 8: 5, 11: 6}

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
# Where the master keeps each slot's store flags, texts and descriptor.
STORE_SUPPORT_BASE = 3168   # + slot, read-only
STORE_ENABLE_BASE = 3184    # + slot
BOARD_MODEL_BASE = 3200     # + 8 * slot, 8 registers
BOARD_FIRMWARE_BASE = 16000  # + 8 * slot, 8 registers
DESCRIPTOR_BASE = 16256     # + 18 * slot, 18 registers
DESCRIPTOR_REGS = 18

# Temperature register values that report a state instead of a temperature (as 16-bit words).
TEMP_STATUS_CODES = {0x7FFF, 0x8000, 0x7FFE, 0x8001, 0x8002, 0x7FFD}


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


class Board:
    """One occupied slot. bases holds, per IO kind, the channels of the boards in lower slots:
    where this board's channels start in the master's tables."""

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

    def place_in(self, regs):
        """Defines the board's IO blocks, float copies and parameters in its master's map."""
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
        """Rewrites the float copies from the integer values they follow."""
        for kind, scale in (("ai", 1000.0), ("ao", 1000.0), ("temp", 10.0)):
            table, start = self.io_start[kind]
            ftable, fstart = self.float_start[kind]
            values = regs.read(table, start, self.counts[kind])
            words = []
            for v in values:
                words += float_regs(s16(v) / scale)
            regs.store(ftable, fstart, words)

