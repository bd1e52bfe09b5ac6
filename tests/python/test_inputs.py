# What the module's entry points take: strided arrays as their contiguous copies, real numbers
# only, matching lengths, fields that do not wrap, the routines' own length bound, and the
# stored format that follows a channel's dtype.
import numpy as np
import pytest

import vexal

from test_stream import demo_pulses


def test_strided_arrays_give_what_their_copies_give(demo):
    p = demo_pulses(demo)
    a, b = vexal.BladeStream(vexal.Config(demo / "demo.lfm")), vexal.BladeStream(vexal.Config(demo / "demo.lfm"))
    a.feed(p[::2])
    b.feed(p[::2].copy())
    for s in range(a.stage_count):
        np.testing.assert_array_equal(a.turns(s).marks, b.turns(s).marks)
    x = np.linspace(0, 10, 400)
    y = np.sin(x) * 5 + x
    for strided in (y[::2], y[::-2], np.stack([y, y])[:, 1]):
        np.testing.assert_array_equal(vexal.remove_trend(x[: len(strided)][::-1], strided)[0],
                                      vexal.remove_trend(x[: len(strided)][::-1].copy(), strided.copy())[0])
        np.testing.assert_array_equal(vexal.reject_outliers(strided, 3, 0.0, 0.5)[0],
                                      vexal.reject_outliers(np.ascontiguousarray(strided), 3, 0.0, 0.5)[0])


@pytest.mark.parametrize("call, error", [
    (lambda: vexal.remove_trend(np.ones(4), np.ones(4) + 1j), TypeError),
    (lambda: vexal.min_max_mean(np.array(["1", "2"])), TypeError),
    (lambda: vexal.harmonic_probe(np.ones(4, object), np.ones(4)), TypeError),
    (lambda: vexal.remove_trend(np.ones(4), np.ones(5)), ValueError),
    (lambda: vexal.stress_by_velocity(np.ones(4), np.ones(4), np.ones(3), 1, 1, 1), ValueError),
    (lambda: vexal.pulses([300], [1]), ValueError),
    (lambda: vexal.pulses([-1], [1]), ValueError),
    (lambda: vexal.pulses([1], [2 ** 32]), ValueError),
    (lambda: vexal.pulses([1, 2], [5]), ValueError),
    (lambda: vexal.pulses([1.5], [5]), TypeError),
    (lambda: vexal.pulses([1], [5], marker=[1, 2]), ValueError),
    (lambda: vexal.harmonic_probe(np.ones(1_000_002, np.float32), np.ones(1_000_002, np.float32)), ValueError),
    # An axis one entry longer than the 32 x 32 table, asked beyond the table's last column.
    (lambda: vexal.matr_interp(np.arange(33.0), np.arange(32.0), np.zeros((32, 32)), 31.5, 1.0), ValueError),
    (lambda: vexal.matr_interp(np.arange(32.0), np.arange(33.0), np.zeros((32, 32)), 1.0, 31.5), ValueError),
])
def test_refused_inputs(call, error):
    with pytest.raises(error):
        call()


def test_pulse_fields_keep_their_values():
    p = vexal.pulses([0, 255], [0, 2 ** 32 - 1], marker=[1, 255])
    assert p["chan"].tolist() == [0, 255] and p["ticks"].tolist() == [0, 2 ** 32 - 1]
    assert p["marker"].tolist() == [1, 255]


def test_routines_take_their_whole_bound():
    # Indexes 0 to 1,000,000: 1,000,001 values, a cosine of order 7 over them.
    n = 1_000_001
    a = (2 * np.cos(2 * np.pi * 7 * np.arange(n) / n)).astype(np.float32)
    order, spectrum = vexal.harmonic_probe(a, np.zeros(n, np.float32))
    assert order == 7 and len(spectrum) == n // 2
    assert spectrum[7] == pytest.approx(np.abs(np.fft.rfft(a.astype(np.float64))[7]) / n, rel=1e-9)


@pytest.mark.parametrize("kind", ["TOLM", "DUVA"])
def test_stored_format_follows_the_dtype(tmp_path, kind):
    # dtype -> (stored as, width): bytes are signed in both formats, so uint8 goes as int16.
    table = {np.float32: (np.float32, 4), np.int16: (np.int16, 2), np.uint8: (np.int16, 2), np.int8: (np.int8, 1),
             np.float64: (np.float64, 8)}
    values = {t: np.array([0, 1, 100, 127, 5], t) for t in table}
    values[np.uint8] = np.array([0, 1, 200, 255, 128], np.uint8)
    values[np.int8] = np.array([-128, -1, 0, 1, 127], np.int8)
    values[np.float32] = np.array([1.5, -2.25, 1e10, 3.0e-38, 0], np.float32)
    path = tmp_path / ("rec.usm" if kind == "DUVA" else "rec")
    with vexal.create(path) as rec:
        for t, v in values.items():
            rec.add(np.dtype(t).name, v)
    with vexal.open(path) as rec:
        for t, (stored, width) in table.items():
            ch = rec[np.dtype(t).name]
            assert ch.format == width, t
            np.testing.assert_array_equal(ch.values(np.float64), values[t].astype(np.float64))
            if kind == "TOLM":
                raw = (path / (np.dtype(t).name + ".dat")).read_bytes()
                assert raw == values[t].astype(stored).astype("<" + np.dtype(stored).str[1:]).tobytes(), t


def test_values_that_are_not_real_numbers_are_refused(tmp_path):
    with vexal.create(tmp_path / "rec") as rec:
        with pytest.raises(TypeError):
            rec.add("c", np.ones(4) * 1j)
        with pytest.raises(TypeError):
            rec.add("s", np.array(["a", "b"]))
        with pytest.raises(TypeError):
            rec.add("x", np.ones(2), x=np.array([1j, 2j]))
        assert rec.names == []


@pytest.mark.parametrize("kind", ["rec", "rec.usm"])
def test_channels_taken_before_a_removal_keep_reading_their_own(tmp_path, kind):
    with vexal.create(tmp_path / kind) as rec:
        rec.add("a", np.ones(4, np.float32))
        rec.add("b", np.arange(3, dtype=np.float32))
        rec.add("c", np.full(2, 7, np.float32))
        a, b, c = rec["a"], rec["b"], rec["c"]
        rec.remove("a")
        assert rec.names == ["b", "c"]
        assert b.values().tolist() == [0, 1, 2] and c.values().tolist() == [7, 7]
        assert rec["c"] is c
        with pytest.raises(IndexError, match="'a' was removed"):
            a.values()
