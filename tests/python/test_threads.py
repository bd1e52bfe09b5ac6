# The module under threads and processes: one configuration analysed from many threads, a
# recording closed while another thread reads it, a stream whose caller edits the
# configuration mid-feed, and configuration objects copied and pickled through their bytes.
import concurrent.futures as cf
import multiprocessing
import pickle
import threading

import dask
import numpy as np
import pytest

import vexal
from vexal.batch import pair_series

from test_stream import demo_pulses


@pytest.fixture(scope="module")
def stage0(demo):
    cfg = vexal.Config(demo / "demo.lfm")
    cfg.read_coefficients()
    with vexal.open(demo / "demo_tolm") as rec:
        n = cfg.Stages[0].CountBlade
        series = [pair_series(rec, 0, j, n) for j in range(cfg.Stages[0].CountPairs)]
    return cfg, series


def stresses(result):
    return [p.stress for p in result.pairs]


def test_one_config_from_many_threads_gives_the_serial_result(stage0):
    cfg, series = stage0
    serial = stresses(vexal.analyse_stage(cfg, 0, series))
    with cf.ThreadPoolExecutor(8) as pool:
        runs = list(pool.map(lambda _: vexal.analyse_stage(cfg, 0, series), range(16)))
    for r in runs:
        for a, b in zip(stresses(r), serial):
            np.testing.assert_array_equal(a, b)
    tasks = [dask.delayed(vexal.analyse_stage)(cfg, 0, series) for _ in range(8)]
    for r in dask.compute(*tasks, scheduler="threads"):
        for a, b in zip(stresses(r), serial):
            np.testing.assert_array_equal(a, b)


def test_fields_change_while_runs_go_on(stage0):
    cfg, series = stage0
    copy = cfg.copy()
    stop = threading.Event()

    def edit():
        while not stop.is_set():
            for st in copy.Stages:
                st.CountBlade, st.CountPairs = st.CountBlade, st.CountPairs
                _ = st.Pairs[0].NumberBlade

    t = threading.Thread(target=edit)
    t.start()
    try:
        with cf.ThreadPoolExecutor(4) as pool:
            list(pool.map(lambda _: vexal.analyse_stage(copy, 0, series), range(8)))
    finally:
        stop.set()
        t.join()


def test_closing_waits_for_a_reader_or_the_reader_is_told(demo):
    for _ in range(5):
        rec = vexal.open(demo / "demo.usm")
        channels = rec.channels
        outcome = []
        started = threading.Event()

        def read():
            try:
                for _ in range(3):
                    for ch in channels:
                        started.set()
                        outcome.append(len(ch.values()))
            except ValueError as e:
                outcome.append(str(e))

        t = threading.Thread(target=read)
        t.start()
        started.wait()
        rec.close()
        t.join()
        assert all(isinstance(o, int) and o > 0 for o in outcome[:-1])
        assert outcome[-1] == "the recording is closed" or len(outcome) == 3 * len(channels)


def test_a_stream_reads_its_own_copy_of_the_configuration(demo):
    cfg = vexal.Config(demo / "demo.lfm")
    pulses = demo_pulses(demo)
    half = len(pulses) // 2
    untouched = vexal.BladeStream(cfg)
    untouched.feed(pulses)
    edited = vexal.BladeStream(cfg)
    edited.feed(pulses[:half])
    for st in cfg.Stages:
        st.CountBlade = 3
        st.TachoComb.divisor = 7
    edited.feed(pulses[half:])
    for s in range(untouched.stage_count):
        a, b = untouched.turns(s), edited.turns(s)
        assert len(a.number) > 1000
        np.testing.assert_array_equal(a.number, b.number)
        np.testing.assert_array_equal(a.marks, b.marks)


def saved(obj, path):
    obj.save(path)
    return path.read_bytes()


def test_copies_and_pickles_hold_the_same_bytes(demo, tmp_path):
    rc = vexal.RecordingConfig(demo / "demo.rbd")
    rc.GateFileName = str(demo / "demo.gts")
    rc.load_gates()
    objects = [(vexal.Config(demo / "demo.lfm"), ".lfm"), (rc, ".rbd"), (vexal.Gates(demo / "demo.gts"), ".gts")]
    for obj, ext in objects:
        want = saved(obj, tmp_path / ("a" + ext))
        for other in (obj.copy(), pickle.loads(pickle.dumps(obj))):
            assert type(other) is type(obj)
            assert saved(other, tmp_path / ("b" + ext)) == want
    back = pickle.loads(pickle.dumps(rc))
    assert back.GateFileName == rc.GateFileName
    np.testing.assert_array_equal(back.gates.gates, rc.gates.gates)
    assert len(back.gates) > 0
    # A copy is independent of its original.
    cfg = objects[0][0]
    other = cfg.copy()
    other.dN = cfg.dN + 1
    other.Stages[0].CountBlade = 1
    assert cfg.dN != other.dN and cfg.Stages[0].CountBlade != 1


def test_worker_processes_get_the_configuration_by_pickling(stage0):
    cfg, series = stage0
    serial = stresses(vexal.analyse_stage(cfg, 0, series))
    with cf.ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("spawn")) as pool:
        for r in pool.map(vexal.analyse_stage, [cfg] * 2, [0] * 2, [series] * 2):
            for a, b in zip(stresses(r), serial):
                np.testing.assert_array_equal(a, b)
