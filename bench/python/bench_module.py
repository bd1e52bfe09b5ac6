#!/usr/bin/env python3
"""Speed figures of the Python module, run by hand (not a test):

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python/bench_module.py

1. Reading a 100 MB channel into numpy against the C++ facade read of the same channel.
2. Channels written through a batch, 10,000 against 100.
3. The blade stream against a numpy pipeline of the same assembly (routing, revolution marks,
   the pulses of each revolution per sensor, phases, bad-sensor flags).
Figures are medians of repeated runs.
"""
import argparse
import os
import statistics
import tempfile
import time

import numpy as np

import vexal


def median_time(fn, repeat):
    times = []
    for _ in range(repeat):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return statistics.median(times)


def bench_read(repeat, megabytes):
    n = megabytes * 1_000_000 // 4
    with tempfile.TemporaryDirectory() as d:
        with vexal.create(os.path.join(d, "big")) as rec:
            rec.add("big", np.random.default_rng(1).standard_normal(n).astype(np.float32), units="mm")
        with vexal.open(os.path.join(d, "big")) as rec:
            ch = rec["big"]
            handle = rec._file()
            for dtype, wide in ((np.float32, False), (np.float64, True)):
                ch.values(dtype)  # warm the page cache
                cpp = statistics.median(handle.cpp_read_seconds(ch.index, wide) for _ in range(repeat))
                py = median_time(lambda: ch.values(dtype), repeat)
                print(f"read {megabytes} MB channel as {np.dtype(dtype).name}: C++ {cpp * 1e3:.1f} ms, "
                      f"numpy {py * 1e3:.1f} ms, ratio {py / cpp:.2f}")


def synthetic_run(revolutions, blades, sensors, seed=3):
    """Tacho pulses on channel 0 and one pulse per blade and sensor (channels 1..sensors) per
    revolution of a slowly accelerating rotor; 1 tick = 1 us."""
    rng = np.random.default_rng(seed)
    period = np.linspace(20000, 10000, revolutions)  # 3000 to 6000 rpm
    starts = np.r_[0, np.cumsum(period)[:-1]] + 1000
    phase = (np.arange(blades) + 0.3) / blades
    t = starts[:, None, None] + period[:, None, None] * (
        phase[None, None, :] + 0.002 * rng.standard_normal((revolutions, sensors, blades)) + 0.01 * np.arange(sensors)[None, :, None])
    chans = np.broadcast_to(np.arange(1, sensors + 1)[None, :, None], t.shape)
    ticks = np.r_[starts, t.ravel()]
    chan = np.r_[np.zeros(revolutions, np.uint8), chans.ravel().astype(np.uint8)]
    order = np.argsort(ticks, kind="stable")
    return vexal.pulses(chan[order], np.round(ticks[order]).astype(np.uint32))


def stream_config(blades, sensors):
    cfg = vexal.Config()
    cfg.CountStage = 1
    cfg.CountSensors = sensors + 1
    for i, s in enumerate(cfg.Sensors):
        s.Chan = i
    cfg.NmGates = ""
    st = cfg.Stages[0]
    st.CountBlade = blades
    st.CountPairs = sensors // 2
    st.TachoComb.divisor = 0
    st.TachoComb.sensNumber = 0
    for j, pair in enumerate(st.Pairs):
        pair.Root, pair.Peak = 2 * j + 1, 2 * j + 2
    return cfg


def numpy_assembly(p, tacho_chan, sensor_chans, blades, tick):
    """The stream's assembly in numpy: turn k (from 0) is the revolution between marks k-2 and k-1;
    a sensor's b-th pulse later than the first mark and not later than the second is blade b."""
    chan = p["chan"]
    ticks = p["ticks"].astype(np.int64)
    marks = ticks[chan == tacho_chan]
    nsens = len(sensor_chans)
    row = np.full(256, -1)
    row[sensor_chans] = np.arange(nsens)
    sens = row[chan]
    sel = sens >= 0
    s, t = sens[sel], ticks[sel]
    rev = np.searchsorted(marks, t, side="left") - 1
    ok = (rev >= 0) & (rev < len(marks) - 2)  # the last revolution is not delivered yet
    s, t, rev = s[ok], t[ok], rev[ok]
    nrev = len(marks) - 2
    key = rev * nsens + s
    order = np.argsort(key, kind="stable")
    key, t, rev, s = key[order], t[order], rev[order], s[order]
    counts = np.bincount(key, minlength=nrev * nsens)
    first = np.r_[0, np.cumsum(counts)[:-1]]
    pos = np.arange(len(key)) - first[key]
    dur = np.diff(marks).astype(np.float64)[:nrev]
    phase = ((t - marks[rev]) / dur[rev]).astype(np.float32)
    out = np.zeros((nrev + 2, nsens, blades), np.float32)
    keep = pos < blades
    out[rev[keep] + 2, s[keep], pos[keep]] = phase[keep]
    bad = np.ones((nrev + 2, nsens), bool)
    bad[2:] = counts.reshape(nrev, nsens) != blades
    duration = np.r_[0.0, 0.0, dur * tick / 1e6]
    return duration, bad, out


def bench_stream(repeat, revolutions, blades, sensors):
    p = synthetic_run(revolutions, blades, sensors)
    cfg = stream_config(blades, sensors)

    def module():
        s = vexal.BladeStream(cfg, tick=1.0)
        s.feed(p)
        return s.turns(0)

    t = module()
    duration, bad, marks = numpy_assembly(p, 0, np.arange(1, sensors + 1), blades, 1.0)
    n = min(len(t.number), len(duration))
    agree = (np.allclose(t.duration[:n], duration[:n]) and np.array_equal(t.bad[:n], bad[:n])
             and np.allclose(t.marks[:n], marks[:n], atol=2 ** -22))
    tm = median_time(module, repeat)
    tn = median_time(lambda: numpy_assembly(p, 0, np.arange(1, sensors + 1), blades, 1.0), repeat)
    print(f"stream: {len(p)} pulses ({revolutions} revolutions, {sensors} sensors x {blades} blades): "
          f"module {tm * 1e3:.1f} ms ({tm / len(p) * 1e9:.0f} ns a pulse), numpy {tn * 1e3:.1f} ms "
          f"({tn / len(p) * 1e9:.0f} ns a pulse), {tn / tm:.1f}x; results agree: {agree}")


def bench_write(counts=(100, 10_000)):
    """Channels of 1,000 values added in one batch: the cost per channel of the larger file
    against that of the smaller one in the same run (vs_100), for both formats."""
    v = np.arange(1000, dtype=np.float32)
    for kind, name in (("TOLM", "w"), ("DUVA", "w.usm")):
        per = {}
        for count in counts:
            with tempfile.TemporaryDirectory() as d:
                t0 = time.perf_counter()
                with vexal.create(os.path.join(d, name)) as rec:
                    with rec.batch():
                        for i in range(count):
                            rec.add(f"c{i}", v)
                per[count] = (time.perf_counter() - t0) / count
        small, large = per[counts[0]], per[counts[-1]]
        print(f"write {kind}: {large * 1e6:.0f} us a channel at {counts[-1]:,} channels, "
              f"{small * 1e6:.0f} us at {counts[0]:,}, vs_100 {large / small:.2f}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--megabytes", type=int, default=100)
    ap.add_argument("--revolutions", type=int, default=20000)
    args = ap.parse_args()
    bench_read(args.repeat, args.megabytes)
    bench_write()
    bench_stream(args.repeat, args.revolutions, 24, 4)


if __name__ == "__main__":
    main()
