# Library errors as Python exceptions, and operator notices as warnings or a handler's calls.
import shutil
import subprocess
import warnings

import pytest

import vexal
from conftest import vexal_command

KINDS = ["RangeError", "IntOverflow", "DivByZero", "InvalidOp", "ZeroDivide", "Overflow", "ReadError",
         "ConvertError", "InOutError", "FileOpenError", "ListIndexError", "AbstractError"]


def test_one_exception_class_per_error_kind():
    classes = [getattr(vexal, k) for k in KINDS]
    assert all(issubclass(c, vexal.Error) and c is not vexal.Error for c in classes)
    assert len(set(classes)) == len(KINDS) and issubclass(vexal.Error, Exception)
    with pytest.raises(vexal.FileOpenError, match="nowhere.lfm"):
        vexal.Config("/nowhere.lfm")


def rbd_with_odd_tacho_row(tmp_path):
    """A recording configuration whose tacho channel row is a 32-bit integer, which the reader
    reports to the operator ("ввод тахоканала") before it stops reading without an error."""
    rbd = vexal.RecordingConfig()
    rbd.FileName = "a.bld"
    rbd.Comm = "kept default"
    path = tmp_path / "odd.rbd"
    rbd.save(path)
    data = path.read_bytes()
    at = len(b"@RECBLD") + 2 + len("a.bld") + 2 + 16 * 2
    assert data[at:at + 2] == b"\x02\x00"
    path.write_bytes(data[:at] + b"\x04\x00\x00\x00\x00" + data[at + 2:])
    return path


def test_notices_become_warnings(tmp_path):
    path = rbd_with_odd_tacho_row(tmp_path)
    with pytest.warns(vexal.NoticeWarning, match="ввод тахоканала"):
        back = vexal.RecordingConfig(path)
    assert back.FileName == "a.bld"
    with warnings.catch_warnings():
        warnings.simplefilter("error", vexal.NoticeWarning)
        with pytest.raises(vexal.NoticeWarning):
            vexal.RecordingConfig(path)


def test_notice_handler_gets_the_box(tmp_path):
    path = rbd_with_odd_tacho_row(tmp_path)
    seen = []
    previous = vexal.set_notice_handler(lambda text, caption, flags: seen.append((text, caption, flags)))
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            vexal.RecordingConfig(path)
    finally:
        vexal.set_notice_handler(previous)
    assert seen == [("ввод тахоканала", "ошибка ввода конфигурации", 0)]


def test_available_channels_reach_saved_configurations(tmp_path):
    before = vexal.available_channels()
    vexal.set_available_channels(24)
    try:
        vexal.RecordingConfig().save(tmp_path / "a.rbd")
    finally:
        vexal.set_available_channels(before)
    assert vexal.RecordingConfig(tmp_path / "a.rbd").CountChannel >> 8 == 24


def test_every_reader_refuses_foreign_and_damaged_files(demo, tmp_path):
    own = {"lfm": (demo / "demo.lfm").read_bytes(), "rbd": (demo / "demo.rbd").read_bytes(),
           "gts": (demo / "demo.gts").read_bytes()}
    files = {"demo.bld": (demo / "demo.bld").read_bytes(), "demo.usm": (demo / "demo.usm").read_bytes(),
             "plot.svg": b'<svg xmlns="http://www.w3.org/2000/svg"></svg>\n', "empty": b""}
    files.update({f"own.{k}": v for k, v in own.items()})
    files.update({f"cut.{k}": v[: len(v) // 3] for k, v in own.items()})
    readers = {"Config": (vexal.Config, "own.lfm"), "RecordingConfig": (vexal.RecordingConfig, "own.rbd"),
               "Gates": (vexal.Gates, "own.gts"), "open": (vexal.open, "demo.usm")}
    for name, data in files.items():
        (tmp_path / name).write_bytes(data)
    for what, (reader, theirs) in readers.items():
        reader(tmp_path / theirs)
        for name in files:
            if name != theirs:
                with pytest.raises(vexal.ReadError):
                    reader(tmp_path / name)
                    pytest.fail(f"{what} took {name}")


def test_the_command_and_the_module_refuse_a_file_in_the_same_words(demo, tmp_path):
    files = {name: (demo / name).read_bytes() for name in ["demo.lfm", "demo.rbd", "demo.gts", "demo.bld"]}
    files.update({"plot.svg": b'<svg xmlns="http://www.w3.org/2000/svg"></svg>\n', "empty.usm": b"",
                  "cut.usm": (demo / "demo.usm").read_bytes()[:300000]})
    for name, data in files.items():
        (tmp_path / name).write_bytes(data)
    shutil.copytree(demo / "demo_tolm", tmp_path / "rec")
    value = tmp_path / "rec" / "S1P1B02s.dat"
    value.write_bytes(value.read_bytes()[:-1])
    for path in [tmp_path / n for n in files] + [tmp_path / "rec" / "demo_tolm.tolm"]:
        with pytest.raises(vexal.ReadError) as refused:
            vexal.open(path)
        said = subprocess.run([vexal_command(), "export", str(path), "--format", "csv", "--out", str(tmp_path / "o")],
                              capture_output=True, text=True)
        assert said.returncode == 1 and said.stderr == f"vexal: export: {refused.value}\n", path.name
        if path.suffix in (".lfm", ".rbd", ".gts", ".bld"):
            assert "neither" not in str(refused.value)  # the system's own file is named by its kind


def test_a_channel_without_its_value_file_is_named(demo, tmp_path):
    rec = tmp_path / "rec"
    shutil.copytree(demo / "demo_tolm", rec)
    (rec / "S1P1B03s.dat").unlink()
    with pytest.warns(vexal.NoticeWarning, match="S1P1B03s") as seen:
        with vexal.open(rec) as r:
            assert "S1P1B03s" not in r and "S1P1B02s" in r
    assert len(seen) == 1
