# The blade stream through the module: pulses as numpy arrays, turns as arrays per stage.
import threading

import numpy as np
import pytest

import vexal


def demo_pulses(demo):
    """The pulses of the demo's recording: the "RecBld" header block, then 6-byte pulse records."""
    data = (demo / "demo.bld").read_bytes()
    assert data[:6] == b"RecBld"
    head = int.from_bytes(data[6:10], "little")
    return np.frombuffer(data, dtype=vexal.PULSE_DTYPE, offset=head)


def small_config(divisor=0):
    """One stage of 4 blades, tacho on channel 0, pairs on channels 3 and 5 (root and tip alike)."""
    cfg = vexal.Config()
    cfg.CountStage = 1
    cfg.CountSensors = 3
    for s, chan in zip(cfg.Sensors, [0, 3, 5]):
        s.Chan = chan
    cfg.NmGates = ""
    st = cfg.Stages[0]
    st.CountBlade = 4
    st.CountPairs = 2
    st.TachoComb.divisor = divisor
    st.TachoComb.sensNumber = 0
    for pair, sensor in zip(st.Pairs, [1, 2]):
        pair.Root = pair.Peak = sensor
    return cfg


def test_one_revolution_is_assembled():
    stream = vexal.BladeStream(small_config(), tick=2.0)
    blade_ticks = [2100, 2300, 2600, 2900]
    p = [(0, 1000), (0, 2000)] + [(c, t) for t in blade_ticks for c in (3, 5)] + [(0, 3000), (0, 4000)]
    chan, ticks = zip(*p)
    stream.feed(vexal.pulses(chan, ticks))
    t = stream.turns(0)
    np.testing.assert_array_equal(t.number, [0, 1, 2, 3])
    np.testing.assert_array_equal(t.channels, [3, 5])
    # The turn delivered at the mark 4000 is the revolution from 2000 to 3000.
    assert t.duration[3] == pytest.approx(1000 * 2.0 / 1e6)
    assert not t.bad[3].any() and t.bad[:2].all()
    assert t.marks.shape == (4, 2, 4) and t.marks.dtype == np.float32
    expected = (np.array(blade_ticks) - 2000) / 1000
    np.testing.assert_allclose(t.marks[3, 0], expected, atol=2 ** -24)
    np.testing.assert_array_equal(t.marks[3, 0], t.marks[3, 1])


def test_divisor_and_refusals():
    stream = vexal.BladeStream(small_config(divisor=2))
    stream.feed(vexal.pulses(np.zeros(9, np.uint8), np.arange(1, 10) * 1000))
    assert stream.turn_count(0) == 3  # marks at tacho pulses 1, 4 and 7
    with pytest.raises(TypeError):
        stream.feed(np.zeros(4, dtype=[("chan", "u1"), ("ticks", "u4")]))
    with pytest.raises(IndexError):
        stream.turns(1)


def test_demo_pulses_in_blocks_match_one_block(demo):
    cfg = vexal.Config(demo / "demo.lfm")
    pulses = demo_pulses(demo)
    whole = vexal.BladeStream(cfg, tick=0.1)
    whole.feed(pulses)
    pieces = vexal.BladeStream(cfg, tick=0.1)
    cuts = np.sort(np.random.default_rng(7).integers(0, len(pulses), 40))
    for block in np.split(pulses, cuts):
        pieces.feed(block)
    for s in range(cfg.CountStage):
        a, b = whole.turns(s), pieces.turns(s)
        assert len(a.number) > 2900
        for field in ("number", "duration", "komega", "bad", "marks", "channels"):
            np.testing.assert_array_equal(getattr(a, field), getattr(b, field))


def test_demo_turns_give_the_recorded_amplitudes(demo):
    """The demo's host turned each good revolution into blade amplitudes, pi D (tip - root), and
    recorded them; the same from the module's turns gives the same series."""
    cfg = vexal.Config(demo / "demo.lfm")
    stream = vexal.BladeStream(cfg, tick=0.1)
    stream.feed(demo_pulses(demo))
    rec = vexal.open(demo / "demo_tolm")
    for s, stage in enumerate(cfg.Stages):
        t = stream.turns(s)
        row = {int(c): i for i, c in enumerate(t.channels)}
        for j, pair in enumerate(stage.Pairs):
            root = row[cfg.Sensors[pair.Root].Chan]
            tip = row[cfg.Sensors[pair.Peak].Chan]
            good = (t.duration > 0) & ~t.bad[:, root] & ~t.bad[:, tip]
            arc = (t.marks[good, tip].astype(np.float64) - t.marks[good, root]) * np.pi * stage.Diametr
            blade_of_pulse = pair.NumberBlade[:stage.CountBlade]
            for b in (0, stage.CountBlade - 1):
                k = int(np.flatnonzero(blade_of_pulse == b)[0])
                recorded = rec[f"S{s + 1}P{j + 1}B{b + 1:02d}"].values()
                np.testing.assert_allclose(arc[:, k].astype(np.float32), recorded, rtol=1e-6, atol=1e-6)


def test_feeding_lets_other_threads_run(demo):
    cfg = vexal.Config(demo / "demo.lfm")
    pulses = np.tile(demo_pulses(demo), 4)
    stream = vexal.BladeStream(cfg, tick=0.1)
    worker = threading.Thread(target=stream.feed, args=(pulses,))
    spins = 0
    worker.start()
    while worker.is_alive():
        spins += 1
    worker.join()
    # Holding the interpreter lock for the whole feed would leave this thread a handful of turns.
    assert spins > 1000
