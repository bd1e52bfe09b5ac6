# The analyses through the module: the stage analysis on the demo's series and the routines on
# numpy arrays, checked against what the library wrote or against numpy.
import numpy as np
import pytest

import vexal
from vexal.batch import pair_series


def test_stage_analysis_reproduces_the_recorded_stress(demo):
    cfg = vexal.Config(demo / "demo.lfm")
    cfg.read_coefficients()
    rec = vexal.open(demo / "demo_tolm")
    for s, stage in enumerate(cfg.Stages):
        series = [pair_series(rec, s, j, stage.CountBlade) for j in range(stage.CountPairs)]
        result = vexal.analyse_stage(cfg, s, series)
        assert result.shrouded == (stage.TypeStage == 1) and len(result.pairs) == stage.CountPairs
        for j, pr in enumerate(result.pairs):
            n = len(series[j][0])
            assert pr.stress.shape == pr.resonance.shape == (stage.CountBlade, n)
            for b in (0, stage.CountBlade - 1):
                np.testing.assert_array_equal(pr.stress[b], rec[f"S{s + 1}P{j + 1}B{b + 1:02d}s"].values())
            fitted = pr.resonance > 1e-30  # the reported curve is floored; the stall is what the fit left
            np.testing.assert_allclose((pr.resonance + pr.stall)[fitted], pr.stress[fitted], rtol=1e-4, atol=1e-3)
        # The series given stay the caller's; the configuration keeps none of them.
        np.testing.assert_array_equal(series[0][2][0], rec[f"S{s + 1}P1B01"].values())
    with pytest.raises(ValueError):
        vexal.analyse_stage(cfg, 0, series[:1])
    with pytest.raises(IndexError):
        vexal.analyse_stage(cfg, 2, [])


def test_trend_and_statistics():
    x = np.linspace(0, 10, 200).astype(np.float32)
    y = (3 + 2 * x - 0.5 * x ** 2).astype(np.float32)
    noisy = y + np.sin(7 * x).astype(np.float32)
    resid, fit = vexal.remove_trend(x, noisy)
    np.testing.assert_allclose(vexal.add_trend(resid, fit), noisy, atol=1e-5)
    flat, exact = vexal.remove_trend(x, y)
    np.testing.assert_allclose(exact, y, atol=1e-3)
    assert np.abs(flat).max() < 1e-3
    lo, hi, mean, sd, ilo, ihi = vexal.min_max_mean(noisy)
    assert (lo, hi, ilo, ihi) == (noisy.min(), noisy.max(), noisy.argmin(), noisy.argmax())
    assert mean == pytest.approx(noisy.mean(), rel=1e-5) and sd == pytest.approx(noisy.std(ddof=1), rel=1e-4)
    coefficient, same = vexal.check_order(noisy, 2 * noisy, 0.01)
    assert coefficient == pytest.approx(1.0) and same


def test_outlier_filters():
    d = np.ones(50, np.float32)
    d[20] = 9.0
    filtered, status = vexal.reject_outliers(d, width=3, low=0.0, threshold=0.5)
    assert status == 0 and filtered[20] == pytest.approx(1.0) and d[20] == 9.0
    step = np.r_[np.zeros(20), np.full(20, 5.0)].astype(np.float32)
    step[7] = 3.0
    cleaned, zones, status = vexal.reject_spikes(step, low=0.5, high=2.0)
    assert status == 0 and cleaned[7] == 0.0
    np.testing.assert_array_equal(zones, [[0, 19], [20, 39]])


def test_zones_stress_and_interpolation():
    speed = np.linspace(2000, 6000, 400).astype(np.float32)
    stress = (50 * np.exp(-((speed - 4000) / 200) ** 2) + np.sin(np.arange(400))).astype(np.float32)
    res, stall, table = vexal.find_zone_vibrations(stress, speed, 100.0)
    fitted = res > 1e-30  # the reported curve is floored; the stall is what the fit left
    np.testing.assert_allclose((res + stall)[fitted], stress[fitted], atol=1e-4)
    assert abs(speed[np.argmax(res)] - 4000) < 60 and table[0] == 0 and table[-1] == 399
    amp = np.full(4, 2.0, np.float32)
    mean = np.full(4, 4.0, np.float32)
    rpm = np.full(4, 3000.0, np.float32)
    v, s = vexal.stress_by_velocity(amp, rpm, mean, beta=60.0, diameter=1.0, k=10.0)
    u = 0.5 * np.pi * 3000 / 30
    np.testing.assert_allclose(v, 0.5 * u * 0.5, rtol=1e-6)
    np.testing.assert_allclose(s, 10 * v, rtol=1e-6)
    assert vexal.lin_interp([0.0, 1.0, 3.0], [0.0, 1.0, 3.0], 2.0) == (pytest.approx(2.0), 0)
    # The bracket test compares the result with the abscissae of its bracket.
    assert vexal.lin_interp([0.0, 1.0, 3.0], [0.0, 10.0, 30.0], 2.0) == (pytest.approx(20.0), -2)
    assert vexal.lin_interp([0.0, 1.0], [0.0, 1.0], 5.0)[1] == -3
    axis = np.arange(4.0)
    table2 = np.zeros((32, 32))
    table2[:4, :4] = axis[None, :] + 10 * axis[:, None]
    assert vexal.matr_interp(axis, axis, table2, 1.5, 2.5)[0] == pytest.approx(1.5 + 25.0)


def test_probes():
    n = 64
    i = np.arange(n)
    a = (3.0 * np.cos(2 * np.pi * 5 * i / n)).astype(np.float32)
    order, spectrum = vexal.harmonic_probe(a, np.zeros(n, np.float32))
    assert order == 5 and len(spectrum) == n // 2 and spectrum[5] == pytest.approx(1.5, rel=1e-5)
    shifted = np.roll(a + np.sin(i).astype(np.float32), 3)
    best, coefficients = vexal.correlation_probe(a + np.sin(i).astype(np.float32), shifted, 10)
    assert best == 3 and len(coefficients) == 21 and coefficients[13] == pytest.approx(1.0)
    assert vexal.significant_harm(spectrum.astype(np.float64), 20) == pytest.approx(1.5, rel=1e-5)


@pytest.mark.parametrize("call, error", [
    (lambda: vexal.harmonic_probe(np.zeros(0, np.float32), np.zeros(0, np.float32)), vexal.InvalidOp),
    (lambda: vexal.lin_interp([1.0, 1.0], [0.0, 2.0], 1.0), vexal.ZeroDivide),
    (lambda: vexal.correlation_probe(np.ones(8), np.ones(8), 51), ValueError),
    (lambda: vexal.remove_trend(np.ones(3), np.ones(4)), ValueError),
    (lambda: vexal.min_max_mean(np.zeros(2_000_000)), ValueError),
])
def test_routine_refusals(call, error):
    with pytest.raises(error):
        call()


def test_resonance_width_of_a_damped_mode():
    # A tip sensor sees the quadrature part of the response: power-shaped, at peak / sqrt(2) a
    # detuning of sqrt(sqrt(2) - 1) z either side, and the damping given is z itself.
    rpm = np.linspace(3500, 4500, 20001).astype(np.float32)
    k = np.sqrt(np.sqrt(2) - 1)
    for z in (0.005, 0.02):
        r = rpm.astype(np.float64) / 4000
        quadrature = (2 * z * r / ((1 - r * r) ** 2 + (2 * z * r) ** 2)).astype(np.float32)
        peak_rpm, width, damping = vexal.resonance_width(quadrature, rpm)
        assert abs(peak_rpm - 4000) < 4000 * 2 * z * z
        assert abs(width - 2 * k * z * 4000) < 0.01 * 2 * k * z * 4000 and abs(damping - z) < 0.01 * z
    assert all(np.isnan(x) for x in vexal.resonance_width(np.zeros(5), np.arange(5)))
    with pytest.raises(ValueError):
        vexal.resonance_width(np.ones(5), np.arange(4))
