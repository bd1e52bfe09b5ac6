# Configurations through the module: ".lfm", ".rbd" and ".gts" files to objects and back.
import numpy as np
import pytest

import vexal


def test_demo_configurations_load(demo):
    cfg = vexal.Config(demo / "demo.lfm")
    assert cfg.Signature == "@ZOV" and cfg.CountStage == len(cfg.Stages) == 2
    assert [s.NameStage for s in cfg.Stages] == ["St№1", "St№2"]
    assert [s.TypeStage for s in cfg.Stages] == [1, 0]  # shrouded, free-standing
    assert cfg.NmGates.endswith("demo.gts") and len(cfg.Sensors) == cfg.CountSensors
    rbd = vexal.RecordingConfig(demo / "demo.rbd")
    assert rbd.Signature == "@RECBLD"
    assert rbd.SensorName[:3] == [s.NameSensor for s in cfg.Sensors[:3]]
    gates = vexal.Gates(demo / "demo.gts")
    g = gates.gates
    assert g.dtype == vexal.GATE_DTYPE and len(g) == len(gates) > 0
    assert np.all(g["demon"] == 1) and np.all(g["lpillar"] < g["rpillar"])


def test_measurement_configuration_round_trip(tmp_path):
    cfg = vexal.Config()
    st = cfg.Stages[0]
    st.NameStage = "Ступень 1"
    st.Diametr = 812.5
    st.CountBlade = 7
    st.TachoComb.divisor = 2
    st.TypeStage = 0
    pair = st.Pairs[0]
    pair.NamePair = "пара"
    pair.Base = 0.25
    pair.TachoShift = -3.5
    pair.Checked = True
    cfg.Sensors[1].NameSensor = "Вершина"
    cfg.Sensors[1].Chan = 17
    cfg.Mode = 1
    cfg.dN = 123.25
    cfg.Range = (1.5, 20.0)
    cfg.NmGates = "вентили.gts"
    coeff = np.arange(1024.0).reshape(32, 32)
    cfg.Coeff = coeff
    np.testing.assert_array_equal(cfg.Coeff, coeff)
    cfg.UseGates = True
    cfg.save(tmp_path / "a.lfm")
    back = vexal.Config(tmp_path / "a.lfm")
    bst = back.Stages[0]
    assert (bst.NameStage, bst.Diametr, bst.CountBlade, bst.TachoComb.divisor, bst.TypeStage) == (
        "Ступень 1", 812.5, 7, 2, 0)
    assert bst.Pairs[0].NamePair == "пара" and bst.Pairs[0].Checked
    assert (bst.Pairs[0].Base, bst.Pairs[0].TachoShift) == (0.25, -3.5)
    assert (back.Sensors[1].NameSensor, back.Sensors[1].Chan) == ("Вершина", 17)
    assert (back.Mode, back.dN, back.Range, back.NmGates, back.UseGates) == (1, 123.25, (1.5, 20.0),
                                                                               "вентили.gts", True)
    assert back.Coeff.shape == (32, 32)
    # Saved and loaded again, the file is the same byte for byte.
    back.save(tmp_path / "b.lfm")
    assert (tmp_path / "a.lfm").read_bytes() == (tmp_path / "b.lfm").read_bytes()


def test_recording_configuration_round_trip(tmp_path):
    rbd = vexal.RecordingConfig()
    rbd.FileName = "запись.bld"
    rbd.CountChannel = 3
    rbd.Channels = np.arange(32) + 5
    rbd.Pair2.Diametr = 640.0
    rbd.Pair1.ShiftTacho = 12.5
    names = [f"Д{i}" for i in range(32)]
    rbd.SensorName = names
    levels = np.stack([np.arange(32), 31 - np.arange(32)], axis=1)
    rbd.CompLevel = levels
    rbd.Comm = "комментарий"
    rbd.save(tmp_path / "r.rbd")
    back = vexal.RecordingConfig(tmp_path / "r.rbd")
    assert (back.FileName, back.CountChannel & 0xFF, back.Comm) == ("запись.bld", 3, "комментарий")
    np.testing.assert_array_equal(back.Channels[:3], [5, 6, 7])
    assert (back.Pair2.Diametr, back.Pair1.ShiftTacho) == (640.0, 12.5)
    assert back.SensorName == names
    np.testing.assert_array_equal(back.CompLevel, levels)


def test_gates_round_trip_and_refusals(tmp_path, demo):
    gates = vexal.Gates(demo / "demo.gts")
    g = gates.gates[:5].copy()
    g["rpillar"] += 0.001
    g["chan"] = [0, 0, 3, 7, 23]
    gates.gates = g
    gates.save(tmp_path / "mine", bld_file="run.bld", text="edited")
    back = vexal.Gates(tmp_path / "mine.gts")
    np.testing.assert_array_equal(np.sort(back.gates, order=["chan", "blade"]), np.sort(g, order=["chan", "blade"]))
    assert (back.bld_file, back.text) == ("run.bld", "edited")
    rbd = vexal.RecordingConfig()
    rbd.GateFileName = str(tmp_path / "mine.gts")
    rbd.load_gates()
    assert len(rbd.gates) == 5
    bad = g.copy()
    bad["chan"][2] = 24
    with pytest.raises(ValueError):
        gates.gates = bad
    assert len(gates) == 5  # unchanged by the refused assignment
    with pytest.raises(TypeError):
        gates.gates = np.zeros(3)


@pytest.mark.parametrize("kind, name, content, error", [
    (vexal.Config, "missing.lfm", None, vexal.FileOpenError),
    (vexal.Config, "short.lfm", b"@ZO", vexal.ReadError),
    (vexal.Config, "other.lfm", b"@RECBLD" + b"\x00" * 40, vexal.ReadError),
    (vexal.RecordingConfig, "short.rbd", b"@RECBLD\x06", vexal.ReadError),
    (vexal.Gates, "tiny.gts", b"\x05", vexal.Error),
])
def test_bad_configuration_files_raise(tmp_path, kind, name, content, error):
    path = tmp_path / name
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(error):
        kind(path)
