# vexal.batch: the per-recording analysis serially and on a local dask cluster of two workers.
import shutil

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
    free = one[one.stage == 1].groupby("blade").resonance_rpm.mean()
    assert free.idxmin() == 17 and free.min() < 0.97 * free.median()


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
