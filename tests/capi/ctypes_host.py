"""A Python host of the C interface through ctypes alone: no module, no header. Run by
hosts.sh in a work directory holding the demo's recordings and the command's export of one
channel of each; it does what the C host does and writes its turns to turns_host.txt.
Usage: ctypes_host.py LIBRARY"""
import ctypes as C
import math
import sys
import threading

lib = C.CDLL(sys.argv[1])
lib.vx_version.restype = C.c_char_p
lib.vx_last_error.restype = C.c_char_p
lib.vx_channel_length.restype = C.c_int64
lib.vx_channel_name.restype = lib.vx_channel_units.restype = C.c_size_t
lib.vx_channel_name.argtypes = lib.vx_channel_units.argtypes = [C.c_void_p, C.c_int, C.c_char_p, C.c_size_t]
lib.vx_channel_read.argtypes = [C.c_void_p, C.c_int, C.POINTER(C.c_double), C.POINTER(C.c_double),
                                C.c_int64, C.POINTER(C.c_int64)]
lib.vx_config_set.argtypes = [C.c_void_p, C.c_char_p, C.c_double]
lib.vx_config_get.argtypes = [C.c_void_p, C.c_char_p, C.POINTER(C.c_double)]
lib.vx_stream_feed.argtypes = [C.c_void_p, C.c_void_p, C.c_size_t]
lib.vx_stream_turn_count.restype = C.c_int64
for f in ("vx_close", "vx_config_free", "vx_stream_free"):
    getattr(lib, f).argtypes = [C.c_void_p]
for f in ("vx_channel_count", "vx_channel_length"):
    getattr(lib, f).argtypes = [C.c_void_p, C.c_int][: 1 if f == "vx_channel_count" else 2]
lib.vx_channel_index.argtypes = [C.c_void_p, C.c_char_p]

VX_OK, VX_E_READ, VX_E_RANGE = 0, 3, 5


class Pulse(C.Structure):
    _fields_ = [("ticks", C.c_uint32), ("chan", C.c_uint8), ("marker", C.c_uint8), ("reserved", C.c_uint16)]


class Turn(C.Structure):
    _fields_ = [("stage", C.c_int), ("sensors", C.c_int), ("blades", C.c_int), ("number", C.c_int64),
                ("duration", C.c_double), ("komega", C.c_double), ("channels", C.POINTER(C.c_int)),
                ("bad", C.POINTER(C.c_uint8)), ("marks", C.POINTER(C.c_float))]


TURN_FN = C.CFUNCTYPE(None, C.c_void_p, C.POINTER(Turn))


def ok(status):
    if status != VX_OK:
        raise AssertionError(f"status {status}: {lib.vx_last_error().decode()}")


def channel_matches_export(recording, csv):
    r = C.c_void_p()
    ok(lib.vx_open(recording.encode(), 0, C.byref(r)))
    i = lib.vx_channel_index(r, b"S1P1B01")
    assert i >= 0
    units = C.create_string_buffer(lib.vx_channel_units(r, i, None, 0))
    lib.vx_channel_units(r, i, units, len(units))
    n = lib.vx_channel_length(r, i)
    count = C.c_int64()
    assert lib.vx_channel_read(r, i, None, None, 0, C.byref(count)) == VX_E_RANGE and count.value == n
    values, axis = (C.c_double * n)(), (C.c_double * n)()
    ok(lib.vx_channel_read(r, i, values, axis, n, C.byref(count)))
    lib.vx_close(r)
    with open(csv) as f:
        head, *rows = f.read().splitlines()
    assert head.endswith(f"S1P1B01 ({units.value.decode()})"), head
    assert len(rows) == n > 100
    single = C.c_float
    for k, row in enumerate(rows):
        x, y = row.split(",")
        assert float(x) == axis[k], (k, x, axis[k])
        assert single(float(y)).value == single(values[k]).value, (k, y, values[k])


def host_config():
    c = C.c_void_p()
    ok(lib.vx_config_new(C.byref(c)))
    fields = {"CountSensors": 3, "Sensors[0].Chan": 0, "Sensors[0].TypeSensor": 4, "Sensors[1].Chan": 1,
              "Sensors[2].Chan": 2, "Stages[0].TypeStage": 0, "Stages[0].CountBlade": 8,
              "Stages[0].CountPairs": 2, "Stages[0].TachoComb.divisor": 0, "Stages[0].TachoComb.sensNumber": 0,
              "Stages[0].Pairs[0].Peak": 1, "Stages[0].Pairs[0].Root": 1, "Stages[0].Pairs[1].Peak": 2,
              "Stages[0].Pairs[1].Root": 2, "UseGates": 0}
    for name, v in fields.items():
        ok(lib.vx_config_set(c, name.encode(), v))
    assert lib.vx_config_set(c, b"Stages[0].CountBlade", 256) == VX_E_RANGE
    ok(lib.vx_config_save(c, b"host.lfm"))
    lib.vx_config_free(c)
    ok(lib.vx_config_load(b"host.lfm", C.byref(c)))
    v = C.c_double()
    ok(lib.vx_config_get(c, b"Stages[0].Pairs[1].Peak", C.byref(v)))
    assert v.value == 2
    return c


def make_pulses(blades=8, revs=40):
    """As the C host's pulses: revolutions of a slowly changing length, blades swinging about their
    places, a stray pulse and a missing one."""
    out, at = [], 1000
    for rev in range(revs):
        length = 40000 + 300 * rev + (rev % 3) * 17
        out.append((at, 0))
        for b in range(blades):
            for ch in (1, 2):
                if rev == 7 and b == 3 and ch == 2:
                    continue
                phase = (b + 0.4 + 0.02 * math.sin(0.3 * rev + b + ch)) / blades
                out.append((at + int(phase * length), ch))
                if rev == 12 and b == 5 and ch == 1:
                    out.append((out[-1][0] + 50, ch))
        at += length
    out.append((at, 0))
    return (Pulse * len(out))(*[Pulse(t, ch, 0, 0) for t, ch in out])


def stream_turns(c):
    lines = []

    def on_turn(ctx, p):
        t = p.contents
        parts = [f"{t.stage} {t.number} {t.duration:.17g} {t.komega:.17g}"]
        for s in range(t.sensors):
            marks = " ".join(str(int(t.marks[s * t.blades + b] * 16777216.0)) for b in range(t.blades))
            parts.append(f"{t.channels[s]} {t.bad[s]} {marks}")
        lines.append(" | ".join(parts))

    fn = TURN_FN(on_turn)
    s = C.c_void_p()
    ok(lib.vx_stream_create(c, C.c_double(1.0), fn, None, C.byref(s)))
    pulses = make_pulses()
    with open("pulses.bin", "wb") as f:  # for the C++ stream the driver runs
        f.write(bytes(pulses))
    at, block = 0, 1
    while at < len(pulses):
        m = min(block, len(pulses) - at)
        ok(lib.vx_stream_feed(s, C.byref(pulses, at * C.sizeof(Pulse)), m))
        at, block = at + m, block * 3 % 37 + 1
    assert lib.vx_stream_turn_count(s, 0) == len(lines) >= 40
    lib.vx_stream_free(s)
    with open("turns_host.txt", "w") as f:
        f.write("".join(line + "\n" for line in lines))


def damaged_is_refused():
    with open("demo/demo.usm", "rb") as f:
        head = f.read(2000)
    with open("damaged.usm", "wb") as f:
        f.write(head)
    r = C.c_void_p(1)
    assert lib.vx_open(b"damaged.usm", 0, C.byref(r)) == VX_E_READ and not r.value
    assert b"damaged.usm" in lib.vx_last_error()


def messages_are_per_thread():
    """A failure on another thread leaves this thread's message as it was."""
    r = C.c_void_p()
    assert lib.vx_open(b"missing-here.usm", 0, C.byref(r)) == 2
    mine = lib.vx_last_error()
    theirs = []

    def other():
        lib.vx_open(b"missing-there.usm", 0, C.byref(C.c_void_p()))
        theirs.append(lib.vx_last_error())

    t = threading.Thread(target=other)
    t.start()
    t.join()
    assert b"missing-there.usm" in theirs[0] and lib.vx_last_error() == mine, (mine, theirs)


def main():
    assert lib.vx_version()
    messages_are_per_thread()
    channel_matches_export("demo/demo_tolm", "csv_tolm/S1P1B01.csv")
    channel_matches_export("demo/demo.usm", "csv_usm/S1P1B01.csv")
    c = host_config()
    stream_turns(c)
    lib.vx_config_free(c)
    damaged_is_refused()
    print("ctypes host: all checks passed")


if __name__ == "__main__":
    main()
