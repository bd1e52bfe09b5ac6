# vexal.batch: the per-recording analysis serially and on a local dask cluster of two workers.
import re
import shutil
import sys
import types

import numpy as np
import pandas as pd
import pytest

import vexal
from vexal import batch


@pytest.fixture(scope="module")
def archive(demo, tmp_path_factory):
    """Three recordings of the demo's run (TOLM, DUVA, a copy of the TOLM one) and a broken one."""
    d = tmp_path_factory.mktemp("archive")
    shutil.copytree(demo / "demo_tolm", d / "copy_tolm")
    (d / "broken.usm").write_bytes(b"\x93\x91\x8c\x8b" + b"\xff" * 40)
    return [demo / "demo_tolm", demo / "demo.usm", d / "copy_tolm"], d / "broken.usm"


def test_serial_table(demo, archive):
    good, _ = archive
    table = batch.run(good, demo / "demo.lfm")
    assert list(table.columns) == batch.COLUMNS
    one = batch.blade_table(str(good[0]), str(demo / "demo.lfm"))
    cfg = vexal.Config(demo / "demo.lfm")
    assert len(one) == sum(s.CountBlade * s.CountPairs for s in cfg.Stages)
    assert len(table) == 3 * len(one)
    # The same series in either format and in a copy give the same figures.
    cols = ["stage", "pair", "blade", "peak_stress", "resonance_rpm", "stall_rms"]
    for path in good[1:]:
        part = table[table.recording == str(path)][cols].reset_index(drop=True)
        pd.testing.assert_frame_equal(part, one[cols])
    # The demo's mistuned blade of the free-standing stage resonates well below the others.
    free = one[one.stage == 2].groupby("blade").resonance_rpm.mean()
    assert free.idxmin() == 18 and free.min() < 0.97 * free.median()


def test_cluster_gives_the_serial_table(demo, archive):
    import distributed

    good, broken = archive
    paths = good + [broken]
    serial = batch.run(paths, demo / "demo.lfm", errors="skip")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=False,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        table = batch.run(paths, demo / "demo.lfm", client=client, errors="skip")
        with pytest.raises(vexal.Error):
            batch.run(paths, demo / "demo.lfm", client=client)
    pd.testing.assert_frame_equal(table, serial)
    assert list(table.attrs["failures"]) == [str(broken)]
    assert len(table) == 3 * len(table[table.recording == str(good[0])])


def demo_table(demo):
    """The demo's printed rows: {(stage, blade): (peak, rpm, width, damping, stall)}."""
    rows, stage = {}, -1
    for line in (demo / "table.txt").read_text().splitlines():
        m = re.match(r"^stage St\S+?(\d) ", line)
        if m:
            stage = int(m.group(1))
            continue
        m = re.match(r"^ +(\d+) +([\d.]+) +(\d+) +([\d.]+) +([\d.]+) +([\d.]+)", line)
        if m and stage >= 0:
            rows[(stage, int(m.group(1)))] = tuple(float(x) for x in m.groups()[1:])
    return rows


def test_the_batch_gives_the_demo_table(demo):
    """One definition of every figure: the batch over the demo's recording, taken per blade as the
    demo's table takes it (peak and stall the highest over the pairs, the speed their mean, width and
    damping of the pair with the highest peak), gives the printed numbers."""
    one = batch.blade_table(str(demo / "demo_tolm"), str(demo / "demo.lfm"))
    printed = demo_table(demo)
    assert len(printed) == len(one) // 2
    assert not one.band_too_wide.any()
    for (stage, blade), (peak, rpm, width, damping, stall) in printed.items():
        rows = one[(one.stage == stage) & (one.blade == blade)]
        top = rows.loc[rows.peak_stress.idxmax()]
        assert abs(rows.peak_stress.max() - peak) <= 0.05 + 1e-9
        assert abs(rows.resonance_rpm.mean() - rpm) <= 0.5 + 1e-9
        assert abs(top.width_rpm - width) <= 0.05 + 1e-9 and abs(top.damping - damping) <= 5e-5 + 1e-12
        assert abs(rows.stall_rms.max() - stall) <= 0.005 + 1e-9


def test_a_band_wider_than_the_resonances_is_flagged(demo, tmp_path):
    cfg = vexal.Config(demo / "demo.lfm")
    cfg.dN = 150.0
    cfg.save(tmp_path / "wide.lfm")
    wide = batch.blade_table(str(demo / "demo_tolm"), str(tmp_path / "wide.lfm"))
    narrow = batch.blade_table(str(demo / "demo_tolm"), str(demo / "demo.lfm"))
    assert wide.band_too_wide.all() and not narrow.band_too_wide.any()
    assert (wide.width_rpm < 150).all() and np.isfinite(narrow.width_rpm).all()


def test_local_schedulers_give_the_serial_table_and_show_progress(demo, archive, monkeypatch):
    good, broken = archive
    paths = good + [broken]
    steps = []

    class Bar:  # tqdm as batch.run drives it
        def __init__(self, total, **_):
            steps.append(("total", total))

        def update(self, n):
            steps.append(n)

        def close(self):
            steps.append("closed")

    auto = types.ModuleType("tqdm.auto")
    auto.tqdm = Bar
    monkeypatch.setitem(sys.modules, "tqdm", types.ModuleType("tqdm"))
    monkeypatch.setitem(sys.modules, "tqdm.auto", auto)
    whole = [("total", 4), 1, 1, 1, 1, "closed"]
    serial = batch.run(paths, demo / "demo.lfm", errors="skip")
    assert steps == whole
    for scheduler in ("threads", "processes"):
        steps.clear()
        table = batch.run(paths, demo / "demo.lfm", errors="skip", scheduler=scheduler)
        pd.testing.assert_frame_equal(table, serial)
        assert steps == whole, scheduler
    steps.clear()
    batch.run(paths[:1], demo / "demo.lfm")
    batch.run(paths[:2], demo / "demo.lfm", progress=False)
    assert steps == []
    with pytest.raises(ValueError):
        batch.run(paths, demo / "demo.lfm", scheduler="cluster")
