# Library errors as Python exceptions, and operator notices as warnings or a handler's calls.
import warnings

import pytest

import vexal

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
