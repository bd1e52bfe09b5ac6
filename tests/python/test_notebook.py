# What a notebook expects of the module: recordings as mappings of channel names, pandas
# objects indexed by their axis, short reprs with units and sizes, a clean namespace and every
# parameter of the analyses explained.
import inspect
import re

import numpy as np
import pandas as pd
import pytest

import vexal
from vexal import _vexal, batch


def test_a_recording_is_a_mapping_of_channel_names(demo):
    with vexal.open(demo / "demo_tolm") as rec:
        names = rec.names
        assert list(rec) == rec.keys() == names and len(names) == len(rec)
        assert [n for n, _ in rec.items()] == names and rec.values()[3].name == names[3]
        assert dict(rec.items())["S1P1rpm"].units == "rpm"
        assert rec.get("no such channel") is None and rec.get("S1P1rpm").name == "S1P1rpm"


def test_pandas_objects_indexed_by_their_axis(demo, tmp_path):
    with vexal.open(demo / "demo_tolm") as rec:
        s = rec["S1P1B01s"].to_pandas()
        assert s.name == "S1P1B01s" and s.index.name == "rev"  # one value per revolution
        np.testing.assert_array_equal(s.values, rec["S1P1B01s"].values())
        np.testing.assert_array_equal(s.index.values, rec["S1P1B01s"].x_axis())
        frame = rec.to_pandas(["S1P1rpm", "S1P1B01s"])
        assert list(frame.columns) == ["S1P1rpm", "S1P1B01s"] and frame.index.equals(s.index)
        np.testing.assert_array_equal(frame["S1P1rpm"].values, rec["S1P1rpm"].values())
    with vexal.create(tmp_path / "r") as rec:
        rec.add("slow", np.arange(4, dtype=np.float32), freq=1.0)
        rec.add("fast", np.arange(4, dtype=np.float32), freq=2.0)
        rec.add("swept", np.arange(3, dtype=np.float32), x=np.array([0.0, 1.5, 4.0]), x_units="rpm")
        with pytest.raises(ValueError, match="axis"):
            rec.to_pandas(["slow", "fast"])
        swept = rec["swept"].to_pandas()
        assert swept.index.name == "x" and swept.index.tolist() == [0.0, 1.5, 4.0]
        timed = rec["fast"].to_pandas()
        assert timed.index.name == "time" and timed.index.tolist() == [0.0, 0.5, 1.0, 1.5]


def test_reprs_say_what_and_how_much(demo, tmp_path):
    with vexal.create(tmp_path / "r") as rec:
        rec.add("S1P1B01s", np.zeros(2998, np.float32), freq=66.7, units="MPa")
        assert repr(rec["S1P1B01s"]) == "<vexal.Channel S1P1B01s MPa, 2998 values at 66.7 Hz>"
    cfg = vexal.Config(demo / "demo.lfm")
    with vexal.open(demo / "demo_tolm") as rec:
        ch = rec["S1P1B01s"]
        assert repr(ch) == "<vexal.Channel S1P1B01s MPa, 2998 values at 1 per rev>"
        stream = vexal.BladeStream(cfg)
        result = vexal.analyse_stage(cfg, 0, [batch.pair_series(rec, 0, j, cfg.Stages[0].CountBlade)
                                              for j in range(cfg.Stages[0].CountPairs)])
        objects = [rec, ch, cfg, cfg.Stages[0], cfg.Stages[0].Pairs[0], cfg.Sensors[0], cfg.Stages[0].TachoComb,
                   vexal.RecordingConfig(demo / "demo.rbd"), vexal.RecordingConfig().Pair1,
                   vexal.Gates(demo / "demo.gts"), stream, stream.turns(0), result, result.pairs[0]]
        for obj in objects:
            r = repr(obj)
            assert re.fullmatch(r"<vexal\.%s [^<>\n]+>" % type(obj).__name__, r) and len(r) < 120, r
        assert f"{cfg.Stages[0].CountBlade} blades, {cfg.Stages[0].CountPairs} pairs" in repr(cfg.Stages[0])
        assert f"{len(rec)} channels" in repr(rec)
        assert re.search(r"\d+ blades x \d+ samples", repr(result.pairs[0]))


def test_the_namespace_is_what_all_names():
    assert len(set(vexal.__all__)) == len(vexal.__all__)
    for name in vexal.__all__:
        assert hasattr(vexal, name), name
    extension = {n for n in dir(_vexal) if not n.startswith("_")} - {"library_version"}
    assert extension - set(vexal.__all__) == set()
    assert set(dir(vexal)) == set(vexal.__all__) | {"__version__"}
    for helper in ("np", "os", "warnings", "SimpleNamespace", "Optional", "tempfile"):
        assert helper not in dir(vexal)


def _parameters(f):
    try:
        return [p for p in inspect.signature(f).parameters if p != "self"]
    except ValueError:  # an extension function: its names from the signature line pybind11 writes
        return re.findall(r"(\w+): ", f.__doc__.splitlines()[0].split("(", 1)[1])


ANALYSES = ["reject_outliers", "reject_spikes", "remove_trend", "add_trend", "min_max_mean", "check_order",
            "find_zone_vibrations", "resonance_width", "stress_by_velocity", "steady_stress", "lin_interp",
            "matr_interp", "correlation_probe", "harmonic_probe", "significant_harm", "analyse_stage"]


@pytest.mark.parametrize("f", [getattr(vexal, n) for n in ANALYSES] + [batch.run], ids=ANALYSES + ["batch.run"])
def test_every_parameter_of_the_analyses_is_explained(f):
    doc = f.__doc__
    body = doc.split("\n", 1)[1] if doc.startswith(f.__name__ + "(") else doc
    for p in _parameters(f):
        assert re.search(rf"(^|\n)\s*({p}|\w+, {p}|{p}, \w+): \S", body), f"{f.__name__}: {p}"
