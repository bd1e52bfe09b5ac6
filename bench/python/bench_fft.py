#!/usr/bin/env python3
"""The harmonic probe against numpy's FFT, run by hand (not a test):

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python/bench_fft.py

For each length, vexal.harmonic_probe(a, b) and numpy.fft.rfft of the same two series (their
difference in float64) are timed in turns, and the medians are printed with their ratio
(vs_numpy, the median of the ratios of neighbouring runs; vs_rfft_only takes numpy's
transform alone, the difference made beforehand). The
probe's table is checked in the same run: at sampled orders against the direct sums, at every
order against numpy, each deviation relative to the table's largest entry (target 1e-9).
"""
import argparse
import statistics
import time

import numpy as np

import vexal

TARGETS = {65_536: 1.5, 100_000: 2.0, 1_000_001: 2.0}


def direct_amplitudes(d, orders):
    """sqrt(C^2 + S^2) / n with C, S the sums of d with cos and sin of 2 pi k i / n, the angles
    reduced in integers so that they stay exact."""
    n = len(d)
    i = np.arange(n, dtype=np.int64)
    out = []
    for k in orders:
        angle = 2 * np.pi * ((k * i) % n) / n
        out.append(np.hypot(d @ np.cos(angle), d @ np.sin(angle)) / n)
    return np.array(out)


def one_length(n, repeat, rng):
    a = (rng.standard_normal(n) + np.sin(0.37 * np.arange(n))).astype(np.float32)
    b = rng.standard_normal(n).astype(np.float32)
    d = a.astype(np.float64) - b
    probe, numpy_all, numpy_rfft = [], [], []
    for r in range(repeat):
        # In turns, and in alternating order, so that both meet the same load and caches.
        runs = [("probe", lambda: vexal.harmonic_probe(a, b)),
                ("all", lambda: np.fft.rfft(a.astype(np.float64) - b)),
                ("rfft", lambda: np.fft.rfft(d))]
        for name, fn in (runs if r % 2 == 0 else runs[::-1]):
            t0 = time.perf_counter()
            fn()
            {"probe": probe, "all": numpy_all, "rfft": numpy_rfft}[name].append(time.perf_counter() - t0)
    top, table = vexal.harmonic_probe(a, b)
    want = np.abs(np.fft.rfft(d)[: n // 2]) / n
    largest = want.max()
    orders = np.unique(np.r_[0, top, n // 2 - 1, rng.integers(0, n // 2, 61)])
    vs_direct = np.max(np.abs(table[orders] - direct_amplitudes(d, orders))) / largest
    vs_numpy_table = np.max(np.abs(table - want)) / largest
    p, na, nr = (statistics.median(t) for t in (probe, numpy_all, numpy_rfft))
    # The median of the ratios of neighbouring runs: a load that comes and goes meets both.
    ratio = statistics.median(x / y for x, y in zip(probe, numpy_all))
    ratio_rfft = statistics.median(x / y for x, y in zip(probe, numpy_rfft))
    target = TARGETS.get(n)
    verdict = "" if target is None else (" ok" if ratio <= target and vs_direct <= 1e-9 else " MISSED")
    print(f"n={n:>9,}: probe {p * 1e3:8.3f} ms, numpy rfft {na * 1e3:8.3f} ms, vs_numpy {ratio:5.2f}"
          f" (target {target if target else '-'}), vs_rfft_only {ratio_rfft:5.2f};"
          f" deviation vs direct sums {vs_direct:.1e}, vs numpy {vs_numpy_table:.1e}{verdict}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeat", type=int, default=41)
    ap.add_argument("--lengths", type=int, nargs="*", default=[8192, 65_536, 100_000, 1_000_001])
    args = ap.parse_args()
    rng = np.random.default_rng(5)
    for n in args.lengths:
        one_length(n, args.repeat if n < 500_000 else max(3, args.repeat // 3), rng)


if __name__ == "__main__":
    main()
