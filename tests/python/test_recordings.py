# Recordings through the module: the demo's TOLM and DUVA files, and files the module writes.
import os
import shutil
import subprocess
import tempfile

import numpy as np
import pytest

import vexal
from conftest import vexal_command


def test_demo_recording_reads_alike_in_both_formats(demo):
    tolm_dir = vexal.open(demo / "demo_tolm")
    tolm_desc = vexal.open(demo / "demo_tolm" / "demo_tolm.tolm")
    duva = vexal.open(demo / "demo.usm")
    assert tolm_dir.kind == tolm_desc.kind == "TOLM" and duva.kind == "DUVA"
    assert tolm_dir.names == duva.names and "S1P1rpm" in tolm_dir
    for name in ["S1P1rpm", "S2P2B07s"]:
        a, b = tolm_dir[name], duva[name]
        assert (a.units, a.freq, a.scale, a.length) == (b.units, b.freq, b.scale, b.length)
        va, vb = a.values(), b.values()
        assert va.dtype == np.float32 and len(va) == a.length > 1000
        np.testing.assert_array_equal(va, vb)
        wide = a.values(np.float64)
        assert wide.dtype == np.float64
        np.testing.assert_array_equal(wide, va.astype(np.float64))
        assert (a.min, a.max) == (va.min(), va.max())
    rpm = tolm_dir["S1P1rpm"]
    assert rpm.units == "rpm" and 2000 <= rpm.min < rpm.max <= 6000
    np.testing.assert_array_equal(rpm.x_axis(), np.arange(rpm.length) / rpm.freq)


@pytest.mark.parametrize("file, name", [("demo.usm", "S1P1rpm"), ("demo_tolm", "S1P1rpm"),
                                        ("made.usm", "fast"), ("made", "fast"), ("made", "swept")])
def test_every_axis_is_the_one_the_command_exports(demo, tmp_path, file, name):
    # The command is the truth here: a DUVA file keeps no X units, so both give the sample
    # number whatever frequency its passport holds; a TOLM channel's place is k / frequency.
    if file.startswith("made"):
        with vexal.create(tmp_path / file) as rec:
            rec.add("fast", np.arange(5, dtype=np.float32), freq=4.0)
            if file == "made":
                rec.add("swept", np.arange(3, dtype=np.float32), x=np.array([0.0, 1.5, 4.0]), x_units="rpm")
        path = tmp_path / file
    else:
        path = demo / file
    out = tmp_path / "csv"
    subprocess.run([vexal_command(), "export", str(path), name, "--format", "csv", "--out", str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    with open(out / f"{name}.csv") as f:
        header = f.readline().split(",")[0]
    exported = np.loadtxt(out / f"{name}.csv", delimiter=",", skiprows=1, ndmin=2)[:, 0]
    with vexal.open(path) as rec:
        ch = rec[name]
        np.testing.assert_array_equal(ch.x_axis(), exported)
        np.testing.assert_array_equal(ch.to_pandas().index.values, exported)
        by_sample = header == "sample"
        assert by_sample == file.endswith(".usm")
        assert (ch.axis_name() == "sample") == by_sample
        assert ("by sample number" in repr(ch)) == by_sample and (" Hz" in repr(ch)) == (header == "time (s)")
        assert ("on an X axis in rpm" in repr(ch)) == (header == "x (rpm)")


@pytest.mark.parametrize("target", ["rec", "rec.usm"])
def test_created_channels_read_back(tmp_path, target):
    path = tmp_path / target
    ramp = np.linspace(-5, 5, 1001)
    cases = [  # (stored array, k0, k1, what reads back)
        (ramp.astype(np.float32), 0.0, 1.0, ramp.astype(np.float32)),
        (ramp, 0.0, 1.0, ramp),
        (np.arange(-500, 501, dtype=np.int16), 1.0, 0.5, np.arange(-500, 501) * 0.5 + 1.0),
        (np.arange(256, dtype=np.uint8), 0.0, 2.0, np.arange(256) * 2.0),
        (np.arange(-128, 128, dtype=np.int8), 0.0, 1.0, np.arange(-128.0, 128.0)),
        (np.arange(10, dtype=np.int64), 0.0, 1.0, np.arange(10.0)),
    ]
    with vexal.create(path, product="rig", test="run") as rec:
        for i, (stored, k0, k1, _) in enumerate(cases):
            ch = rec.add(f"ch{i}", stored, freq=250.0, units="mm", k0=k0, k1=k1)
            assert ch.name == f"ch{i}" and ch.length == len(stored)
    with vexal.open(path) as back:
        assert back.names == [f"ch{i}" for i in range(len(cases))]
        for i, (stored, k0, k1, expected) in enumerate(cases):
            ch = back[f"ch{i}"]
            # DUVA stores the sampling interval: the frequency comes back as 1 / float32(1 / f).
            assert (ch.units, ch.scale) == ("mm", (k0, k1)) and ch.freq == pytest.approx(250.0)
            np.testing.assert_allclose(ch.values(np.float64), expected, rtol=1e-6)
            assert ch.max == pytest.approx(np.max(expected), rel=1e-6)


def test_appending_keeps_channels_and_x_values(tmp_path):
    with vexal.create(tmp_path / "rec") as rec:
        rec.add("speed", np.array([1.0, 2.0, 3.0], np.float32), units="rpm")
    x = np.array([0.0, 0.5, 2.0])
    with vexal.open(tmp_path / "rec", mode="a") as rec:
        rec.add("amp", np.array([10, 20, 30], np.float32), x=x, x_units="s")
    with vexal.open(tmp_path / "rec") as rec:
        assert rec.names == ["speed", "amp"]
        np.testing.assert_array_equal(rec["speed"].values(), [1, 2, 3])
        np.testing.assert_array_equal(rec["amp"].x_axis(), x)
        np.testing.assert_array_equal(rec["amp"].read(np.float32)[1], x.astype(np.float32))
        rec.remove("speed")
        assert rec.names == ["amp"]
    with vexal.open(tmp_path / "rec") as rec:
        assert rec.names == ["amp"]


def test_duva_append_and_refusals(tmp_path):
    path = tmp_path / "f.usm"
    with vexal.create(path) as rec:
        rec.add("a", np.ones(4, np.float32))
        with pytest.raises(ValueError):
            rec.add("b", np.ones(4, np.float32), x=np.arange(4.0))
        with pytest.raises(ValueError):
            rec.add("c", np.ones((2, 2), np.float32))
    with vexal.open(path, "a") as rec:
        rec.add("d", np.zeros(3))
    with vexal.open(path) as rec:
        assert rec.names == ["a", "d"]
    with pytest.raises(FileExistsError):
        vexal.create(path)
    with pytest.raises(FileNotFoundError):
        vexal.open(tmp_path / "missing.usm")
    rec = vexal.open(path)
    rec.close()
    with pytest.raises(ValueError):
        rec["a"].values()


def test_damaged_files_raise_library_errors(tmp_path, demo):
    bad = tmp_path / "bad.usm"
    good = (demo / "demo.usm").read_bytes()
    bad.write_bytes(good[:32 + 58 * 3 + 10])  # passports that promise values the file lacks
    with pytest.raises(vexal.Error):  # on opening or on reading, never an abort
        with vexal.open(bad) as rec:
            for ch in rec.channels:
                ch.values()
    odd = tmp_path / "odd"
    with vexal.create(odd) as rec:
        rec.add("a", np.ones(8, np.float32))
    desc = odd / "odd.tolm"
    desc.write_bytes(desc.read_bytes().replace(b"Time=00:00:00", b"Time=half past"))
    with pytest.raises(vexal.ConvertError):
        vexal.open(odd)
    assert _create_in_read_only_directory() == "refused"


# What creating a recording in a read-only directory gives: "refused" (a library error),
# "created" or another error's name. Root, whose rights ignore directory permissions, tries
# it in a child that has given them up, in a directory of its own that the child can reach.
def _create_in_read_only_directory():
    top = tempfile.mkdtemp()
    ro = os.path.join(top, "ro")
    os.mkdir(ro)
    os.chmod(top, 0o755)
    os.chmod(ro, 0o555)
    try:
        if os.geteuid() != 0:
            return _try_create(ro)
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                os.close(r)
                os.setgid(65534)
                os.setuid(65534)
                got = _try_create(ro)
            except BaseException as e:  # rights that cannot be given up are a failure too
                got = "child: " + type(e).__name__
            os.write(w, got.encode())
            os._exit(0)
        os.close(w)
        with os.fdopen(r) as f:
            got = f.read()
        os.waitpid(pid, 0)
        assert os.listdir(ro) == []
        return got
    finally:
        os.chmod(ro, 0o755)
        shutil.rmtree(top)


def _try_create(ro):
    try:
        with vexal.create(os.path.join(ro, "x.usm")) as rec:
            rec.add("a", np.ones(8, np.float32))
        return "created"
    except vexal.Error:
        return "refused"
    except Exception as e:
        return type(e).__name__


def _tree_bytes(root):
    return {p: p.read_bytes() for p in sorted(root.rglob("*")) if p.is_file()}


def test_foreign_and_damaged_files_are_refused_and_never_written_over(tmp_path, demo):
    usm = (demo / "demo.usm").read_bytes()
    tolm_dir = demo / "demo_tolm"
    first = sorted(tolm_dir.glob("*.dat"))[0]
    cases = {
        "demo.bld": (demo / "demo.bld").read_bytes(),   # raw pulses under a TOLM name
        "demo.lfm": (demo / "demo.lfm").read_bytes(),   # a measurement configuration
        "plot.svg": b'<svg xmlns="http://www.w3.org/2000/svg"></svg>\n',
        "empty.usm": b"",
        "cut.usm": usm[:300000],
        "short.usm": usm[:1000],
        "run.dat": usm,                                 # a DUVA file the name makes TOLM
    }
    for name, data in cases.items():
        p = tmp_path / name
        p.write_bytes(data)
        for mode in ("r", "a"):
            with pytest.raises(vexal.ReadError, match=str(p)):
                vexal.open(p, mode)
        assert p.read_bytes() == data, name
    cut = tmp_path / "cut_tolm"
    shutil.copytree(tolm_dir, cut)
    dat = cut / first.name
    dat.write_bytes(dat.read_bytes()[:-1])
    before = _tree_bytes(cut)
    with pytest.raises(vexal.ReadError, match=first.stem + r"\.dat ends inside a value"):
        vexal.open(cut, "a")
    assert _tree_bytes(cut) == before


@pytest.mark.parametrize("kind", ["TOLM", "DUVA"])
def test_a_failed_append_leaves_every_byte(tmp_path, kind):
    path = tmp_path / ("rec.usm" if kind == "DUVA" else "rec")
    with vexal.create(path) as rec:
        rec.add("speed", np.arange(5, dtype=np.float32))
    before = _tree_bytes(tmp_path)
    # Names the format cannot keep: outside the directory, the descriptor's own sections (the
    # title would be written over, "audio" never read back), characters code page 1251 lacks.
    names = ["bad\u4e00name"] + (["../outside", "AUDIO", "Tolm"] if kind == "TOLM" else [])
    with vexal.open(path, "a") as rec:
        for name in names:
            with pytest.raises(vexal.InOutError):
                rec.add(name, np.arange(3, dtype=np.int16))
        assert rec.names == ["speed"]
    assert _tree_bytes(tmp_path) == before


def _files(root):
    return {p: open(p, "rb").read() for p in (os.path.join(d, f) for d, _, fs in os.walk(root) for f in fs)}


@pytest.mark.parametrize("target", ["rec", "rec.usm"])
def test_batch_saves_at_its_end_or_discards_on_an_error(tmp_path, target):
    path = tmp_path / target
    values = {f"c{i}": np.arange(i, i + 5 + i % 3, dtype=np.int16) for i in range(30)}
    with vexal.create(path) as rec:
        rec.add("c0", values["c0"])
        descriptor = [p for p in _files(tmp_path) if p.endswith((".tolm", ".usm"))]
        before = {p: _files(tmp_path)[p] for p in descriptor}
        with rec.batch():
            for name in list(values)[1:20]:
                rec.add(name, values[name], units="mm")
            assert len(rec) == 20 and rec["c7"].units == "mm"
            assert {p: _files(tmp_path)[p] for p in descriptor} == before
        with pytest.raises(RuntimeError):
            with rec.batch():
                rec.add("c20", values["c20"])
                raise RuntimeError("the host's own failure")
        assert rec.names == list(values)[:20]
        added = rec.add([(n, values[n]) for n in list(values)[20:25]] + [dict(name="c25", values=values["c25"], freq=50.0)])
        assert [c.name for c in added] == list(values)[20:26] and added[-1].freq == pytest.approx(50.0)
    with vexal.open(path) as back:
        assert back.names == list(values)[:26]
        for name in back.names:
            np.testing.assert_array_equal(back[name].values(np.float64), values[name])
