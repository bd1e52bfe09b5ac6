"""The blade tip timing library libvexal for Python: recordings as numpy arrays, configurations
as objects, the blade stream and the vibration analyses at the library's own speed.

    import vexal
    with vexal.open("build/demo/demo_tolm") as rec:
        rpm = rec["S1P1rpm"].values()
        stress = rec["S1P1B01s"].values()
"""
from __future__ import annotations

import builtins
import contextlib
import os
import tempfile
import warnings
from types import SimpleNamespace
from typing import Callable, Iterator, Optional, Sequence, Union

import numpy as np

from . import _vexal
from ._vexal import (  # noqa: F401  (the public names of the extension)
    GATE_DTYPE,
    PULSE_DTYPE,
    AbstractError,
    Config,
    ControlPair,
    ConvertError,
    DivByZero,
    Error,
    FileOpenError,
    Gates,
    InOutError,
    IntOverflow,
    InvalidOp,
    ListIndexError,
    Overflow,
    Pair,
    RangeError,
    ReadError,
    RecordingConfig,
    Sensor,
    Stage,
    TachoComb,
    ZeroDivide,
    add_trend,
    available_channels,
    check_order,
    correlation_probe,
    find_zone_vibrations,
    harmonic_probe,
    lin_interp,
    matr_interp,
    min_max_mean,
    reject_outliers,
    reject_spikes,
    remove_trend,
    resonance_width,
    set_available_channels,
    significant_harm,
    steady_stress,
    stress_by_velocity,
)

PathLike = Union[str, "os.PathLike[str]"]

__version__: str = _vexal.library_version()

__all__ = [
    # recordings
    "open", "create", "Recording", "Channel",
    # configurations
    "Config", "Stage", "Pair", "Sensor", "TachoComb", "RecordingConfig", "ControlPair", "Gates",
    "available_channels", "set_available_channels", "GATE_DTYPE",
    # the blade stream
    "BladeStream", "Turns", "pulses", "PULSE_DTYPE",
    # the analyses
    "analyse_stage", "StageResult", "PairResult", "add_trend", "remove_trend", "check_order",
    "correlation_probe", "harmonic_probe", "significant_harm", "find_zone_vibrations", "lin_interp",
    "matr_interp", "min_max_mean", "reject_outliers", "reject_spikes", "resonance_width", "steady_stress",
    "stress_by_velocity", "batch",
    # notices and errors
    "set_notice_handler", "NoticeWarning", "Error", "AbstractError", "ConvertError", "DivByZero",
    "FileOpenError", "InOutError", "IntOverflow", "InvalidOp", "ListIndexError", "Overflow",
    "RangeError", "ReadError", "ZeroDivide",
]


def __dir__() -> list:
    # What a notebook's completion offers: the package's names, not the helpers it imports.
    return sorted(__all__ + ["__version__"])


# --- Recordings -------------------------------------------------------------------------------

def _descriptor(path: PathLike) -> str:
    """A TOLM recording may be named by its directory: its descriptor is DIR/NAME.tolm, or the one
    descriptor the directory holds when it was renamed."""
    p = os.fspath(path)
    if not os.path.isdir(p):
        return p
    d = os.path.normpath(p)
    own = os.path.join(d, os.path.basename(d) + ".tolm")
    if not os.path.exists(own):
        found = [f for f in os.listdir(d) if f.lower().endswith(".tolm")]
        if len(found) == 1:
            return os.path.join(d, found[0])
    return own


def _is_duva(path: str) -> bool:
    # The facade's own rule: a name holding ".usm" is a DUVA file.
    return ".usm" in path or ".USM" in path


class Channel:
    """One channel of a recording: its passport as attributes, its values on demand."""

    def __init__(self, recording: "Recording", index: int, passport: dict):
        self._rec = recording
        self.index = index
        self.name: str = passport["name"]
        self.char_name: str = passport["char_name"]
        self.units: str = passport["units"]
        self.x_units: str = passport["x_units"]
        self.freq: float = passport["freq"]
        self.k0: float = passport["k0"]
        self.k1: float = passport["k1"]
        self.length: int = passport["length"]
        self.format: int = passport["format_y"]
        self.x_format: int = passport["format_x"]
        self.tn: float = passport["tn"]
        self.tk: float = passport["tk"]
        self._minmax: Optional[tuple] = None

    @property
    def scale(self) -> tuple:
        """(k0, k1): a value is raw * k1 + k0."""
        return (self.k0, self.k1)

    def read(self, dtype=np.float32, x: bool = True) -> tuple:
        """(values, x values or None) as arrays of dtype (float32 or float64). The X values are the
        channel's X file when it has one; None when it has none (see x_axis)."""
        wide = np.dtype(dtype) == np.float64
        if not wide and np.dtype(dtype) != np.float32:
            raise TypeError("dtype must be float32 or float64")
        if self.index < 0:
            raise IndexError(f"channel {self.name!r} was removed from the recording")
        f = self._rec._file().read64 if wide else self._rec._file().read32
        y, xs, lo, hi = f(self.index, x)
        self.length = len(y)
        self._minmax = (lo, hi) if len(y) else (float("nan"), float("nan"))
        return y, xs

    def values(self, dtype=np.float32) -> np.ndarray:
        """The scaled values as a numpy array of dtype (float32 or float64)."""
        return self.read(dtype, x=False)[0]

    def _by_sample(self) -> bool:
        # A DUVA passport keeps no X units, so its frequency says nothing the axis could be
        # labelled with: the axis is the sample number, as the command's export and plot give it.
        return self._rec.kind == "DUVA"

    def _uniform_axis(self, n: int, dtype=np.float64) -> np.ndarray:
        t = np.dtype(dtype).type
        k = np.arange(n, dtype=t)
        return k if self._by_sample() else k / t(self.freq)

    def x_axis(self, dtype=np.float64) -> np.ndarray:
        """The X axis: the channel's X values; where it has none, each sample's place from the
        frequency, or in a DUVA file (which keeps no X units) the sample number."""
        y, xs = self.read(dtype, x=True)
        return xs if xs is not None else self._uniform_axis(len(y), dtype)

    def _extremes(self) -> tuple:
        if self._minmax is None:
            self.read(np.float32, x=False)
        return self._minmax

    @property
    def min(self) -> float:
        """The smallest value (the channel is read when it was not yet)."""
        return self._extremes()[0]

    @property
    def max(self) -> float:
        """The largest value (the channel is read when it was not yet)."""
        return self._extremes()[1]

    def axis_name(self) -> str:
        """The name of the channel's axis: "x" for X values, "sample" in a DUVA file, else
        "time" (seconds) or the X units."""
        if self.x_format:
            return "x"
        if self._by_sample():
            return "sample"
        return "time" if self.x_units in ("", "s") else self.x_units

    def to_pandas(self, dtype=np.float32) -> "pandas.Series":  # noqa: F821
        """The values as a pandas Series named after the channel, indexed by its axis (x_axis)."""
        import pandas as pd

        y, xs = self.read(dtype, x=True)
        x = xs if xs is not None else self._uniform_axis(len(y))
        return pd.Series(y, index=pd.Index(x, name=self.axis_name()), name=self.name)

    def __repr__(self) -> str:
        units = f" {self.units}" if self.units else ""
        if self.x_format:
            x_units = f" in {self.x_units}" if self.x_units else ""
            return f"<vexal.Channel {self.name}{units}, {self.length} values on an X axis{x_units}>"
        if self._by_sample():
            return f"<vexal.Channel {self.name}{units}, {self.length} values by sample number>"
        rate = f"{self.freq:.3g} Hz" if self.x_units in ("", "s") else f"{self.freq:.3g} per {self.x_units}"
        return f"<vexal.Channel {self.name}{units}, {self.length} values at {rate}>"


class Recording:
    """A TOLM recording or a DUVA file opened through the library's data-file facade."""

    def __init__(self, handle: "_vexal._Recording"):
        self._handle: Optional[_vexal._Recording] = handle
        self._channels: list = []
        self._batched = False
        self._refresh()

    def _file(self) -> "_vexal._Recording":
        if self._handle is None:
            raise ValueError("the recording is closed")
        return self._handle

    def _refresh(self) -> None:
        f = self._file()
        self._channels = [Channel(self, i, f.passport(i)) for i in range(f.count)]

    path = property(lambda self: self._file().path, doc="The descriptor or file.")
    kind = property(lambda self: self._file().kind, doc='"TOLM" or "DUVA".')
    product = property(lambda self: self._file().product)
    test = property(lambda self: self._file().test)
    date = property(lambda self: self._file().date)

    @property
    def channels(self) -> list:
        return list(self._channels)

    @property
    def names(self) -> list:
        return [c.name for c in self._channels]

    def __len__(self) -> int:
        return len(self._channels)

    # A mapping of channel names to channels, as a notebook expects of it.
    def keys(self) -> list:
        """The channel names, in file order."""
        return self.names

    def values(self) -> list:
        """The channels, in file order."""
        return self.channels

    def items(self) -> list:
        """(name, channel) pairs, in file order."""
        return [(c.name, c) for c in self._channels]

    def get(self, name: str, default=None):
        return self[name] if name in self else default

    def __iter__(self) -> Iterator[str]:
        return iter(self.names)

    def to_pandas(self, names: Optional[Sequence[str]] = None) -> "pandas.DataFrame":  # noqa: F821
        """The channels named (all when None) as the columns of one DataFrame indexed by their
        common axis; channels whose axes differ raise ValueError (read them one by one)."""
        import pandas as pd

        series = [self[n].to_pandas() for n in (self.names if names is None else names)]
        if not series:
            return pd.DataFrame()
        first = series[0].index
        for c in series[1:]:
            if not c.index.equals(first):
                raise ValueError(f"channel {c.name!r} does not share the axis of {series[0].name!r}")
        return pd.DataFrame({c.name: c.values for c in series}, index=first)

    def __contains__(self, name: str) -> bool:
        return any(c.name == name for c in self._channels)

    def __getitem__(self, key: Union[int, str]) -> Channel:
        if isinstance(key, str):
            # The facade's rule for repeated names: the last channel of that name.
            for c in reversed(self._channels):
                if c.name == key:
                    return c
            raise KeyError(key)
        return self._channels[key]

    def add(self, name, values=None, x=None, freq: float = 1.0, units: str = "", x_units: str = "",
            char_name: str = "", k0: float = 0.0, k1: float = 1.0):
        """Appends a channel: values as they are stored (float32 "single", float64 "double",
        int16 "int", 8-bit "byte"; anything else as float64), x its X values (TOLM only) or None
        for a uniform axis of frequency freq. A value reads back as stored * k1 + k0. A TOLM
        channel of the same name (in any case) is replaced.

        name may instead be a list of channels, each a dict of these arguments or a tuple
        (name, values): they are added in one batch (see batch()) and their Channels returned."""
        if not isinstance(name, str):
            if values is not None:
                raise TypeError("a list of channels takes its values from each channel")
            items = [dict(name=c[0], values=c[1]) if isinstance(c, tuple) else dict(c) for c in name]
            if self._batched:
                return [self.add(**c) for c in items]
            with self.batch():
                added = [self.add(**c) for c in items]
            return [self._channels[c.index] for c in added]
        if values is None:
            raise TypeError("add() needs the channel's values")
        f = self._file()
        v = np.ascontiguousarray(values)
        f.add(name, v, x, float(freq), units, x_units, char_name, float(k0), float(k1))
        if f.count == len(self._channels) + 1:
            self._channels.append(Channel(self, f.count - 1, f.passport(f.count - 1)))
            return self._channels[-1]
        # A channel replaced under its name: the table is read again.
        self._refresh()
        folded = name.casefold()
        return next(c for c in self._channels if c.name.casefold() == folded)

    @contextlib.contextmanager
    def batch(self):
        """A block whose added channels reach the disk with one save at its end, in time linear
        in their number: a crash inside it leaves the file as it was, one after it the file with
        every channel. An exception inside the block discards its channels. TOLM: replacing a
        channel the file already held saves the channels added before it; DUVA: the block's
        channels read only after it."""
        f = self._file()
        f.begin_batch()
        self._batched = True
        try:
            yield self
        except BaseException:
            self._batched = False
            f.end_batch(False)
            self._refresh()
            raise
        self._batched = False
        try:
            f.end_batch(True)
        except BaseException:
            self._refresh()
            raise

    def remove(self, key: Union[int, str]) -> None:
        """Deletes a channel from the file. Channel objects taken before keep reading their own
        channels; the removed one's read raises IndexError."""
        gone = self[key]
        self._file().remove(gone.index)
        # The channels behind it move up one place: the objects a caller holds follow them.
        for c in self._channels:
            if c.index > gone.index:
                c.index -= 1
        gone.index = -1
        self._channels = [c for c in self._channels if c is not gone]
        if len(self._channels) != self._file().count:
            self._refresh()

    def close(self) -> None:
        if self._handle is not None:
            self._handle.close()
            self._handle = None

    def __enter__(self) -> "Recording":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __repr__(self) -> str:
        if self._handle is None:
            return "<vexal.Recording closed>"
        return f"<vexal.Recording {self.kind} {self.path}, {len(self)} channels>"


def open(path: PathLike, mode: str = "r") -> Recording:  # noqa: A001  (the module's entry point)
    """Opens a TOLM recording (its directory or its ".tolm" descriptor) or a DUVA file (".usm").
    mode "r" reads, "a" also appends channels."""
    if mode not in ("r", "a"):
        raise ValueError('mode is "r" or "a"')
    p = _descriptor(path)
    if not os.path.exists(p):
        raise FileNotFoundError(p)
    rec = Recording(_vexal._Recording(p, mode == "a"))
    if rec.kind == "TOLM":
        _warn_dropped(rec)
    return rec


def _warn_dropped(rec: "Recording") -> None:
    # The library leaves out a channel whose value file is missing; the user hears of it.
    with builtins.open(rec.path, "rb") as f:
        text = f.read().decode("cp1251", "replace")
    kept = {n.casefold() for n in rec.names}
    for line in text.splitlines():
        t = line.strip()
        if len(t) > 2 and t[0] == "[" and t[-1] == "]":
            name = t[1:-1]
            if name.casefold() not in kept | {"tolm", "audio"}:
                warnings.warn(f"channel {name!r} is left out: no value file {name}.dat in the recording's directory",
                              NoticeWarning, stacklevel=3)


def create(path: PathLike, product: str = "", test: str = "", kind: Optional[str] = None) -> Recording:
    """Creates a recording to add channels to: a DUVA file when path ends in ".usm" (or kind is
    "DUVA"), otherwise a TOLM recording directory. An existing file is never overwritten."""
    if kind not in (None, "DUVA", "TOLM"):
        raise ValueError('kind is "TOLM" or "DUVA"')
    p = os.fspath(path)
    duva = kind == "DUVA" if kind else _is_duva(p)
    target = p if duva else os.path.join(p, os.path.basename(os.path.normpath(p)) + ".tolm")
    if os.path.exists(target) or (duva and os.path.exists(os.path.splitext(p)[0] + ".usm")):
        raise FileExistsError(target)
    return Recording(_vexal._Recording(p, product, test, duva))


# --- Copies and pickling of the configuration objects -------------------------------------------

def _saved(save: Callable[[str], None], suffix: str) -> bytes:
    with tempfile.TemporaryDirectory() as d:
        p = os.path.join(d, "copy" + suffix)
        save(p)
        with builtins.open(p, "rb") as f:
            return f.read()


def _restore(kind: str, data: bytes, gates=None, gate_file: str = ""):
    """A configuration object from the file bytes that pickling gave (and a recording
    configuration's gate set and gate file name, which its file does not hold)."""
    cls, suffix = _COPYABLE[kind]
    with tempfile.TemporaryDirectory() as d:
        p = os.path.join(d, "copy" + suffix)
        with builtins.open(p, "wb") as f:
            f.write(data)
        obj = cls(p)
    if gates is not None:
        obj.gates.gates = gates
        obj.GateFileName = gate_file
    return obj


def _state(obj) -> tuple:
    if isinstance(obj, Gates):
        return ("Gates", _saved(lambda p: obj.save(p, obj.bld_file, obj.text), ".gts"))
    if isinstance(obj, RecordingConfig):
        return ("RecordingConfig", _saved(obj.save, ".rbd"), obj.gates.gates, obj.GateFileName)
    return ("Config", _saved(obj.save, ".lfm"))


def _copy(self):
    """An independent copy, made through the object's file bytes (as pickling does)."""
    return _restore(*_state(self))


_COPYABLE = {"Config": (Config, ".lfm"), "RecordingConfig": (RecordingConfig, ".rbd"), "Gates": (Gates, ".gts")}
for _cls, _ in _COPYABLE.values():
    _cls.copy = _copy
    _cls.__copy__ = _copy
    _cls.__deepcopy__ = lambda self, memo: self.copy()
    _cls.__reduce__ = lambda self: (_restore, _state(self))
del _cls, _


# --- How the objects show themselves ----------------------------------------------------------

def _named(text: str) -> str:
    return f" {text}" if text else ""


Config.__repr__ = lambda c: (f"<vexal.Config{_named(c.FileName)} {c.CountStage} stages, {c.CountSensors} sensors, "
                             f"Mode {c.Mode}>")
Stage.__repr__ = lambda s: (f"<vexal.Stage{_named(s.NameStage)} {'shrouded' if s.TypeStage == 1 else 'free-standing'}, "
                            f"{s.CountBlade} blades, {s.CountPairs} pairs>")
Pair.__repr__ = lambda p: f"<vexal.Pair{_named(p.NamePair)} root sensor {p.Root}, tip sensor {p.Peak}>"
Sensor.__repr__ = lambda s: f"<vexal.Sensor{_named(s.NameSensor)} channel {s.Chan}>"
TachoComb.__repr__ = lambda t: f"<vexal.TachoComb divisor {t.divisor}, sensor {t.sensNumber}>"
ControlPair.__repr__ = lambda p: f"<vexal.ControlPair root {p.Root}, peak {p.Peak}>"
RecordingConfig.__repr__ = lambda r: f"<vexal.RecordingConfig gate file {r.GateFileName or '(none)'}, {len(r.gates)} gates>"
Gates.__repr__ = lambda g: f"<vexal.Gates{_named(g.file_name)} {len(g)} gates>"


# --- The blade stream ---------------------------------------------------------------------------

def pulses(chan, ticks, marker=0) -> np.ndarray:
    """An array of PULSE_DTYPE from channel numbers (0 to 255), counter ticks (0 to 2**32 - 1)
    and marker bits (0 to 255; one value for all, or one per pulse). A value outside its field
    raises ValueError instead of wrapping round."""
    chan = np.asarray(chan)
    if chan.ndim != 1:
        raise ValueError("chan must be one-dimensional")
    out = np.zeros(len(chan), dtype=PULSE_DTYPE)
    for name, values in (("chan", chan), ("ticks", ticks), ("marker", marker)):
        a = np.asarray(values)
        if a.dtype.kind not in "biu":
            raise TypeError(f"{name} must be integers")
        if a.ndim and a.shape != chan.shape:
            raise ValueError(f"{name} holds {len(a)} values for {len(chan)} pulses")
        top = np.iinfo(out.dtype[name]).max
        if a.size and (a.min() < 0 or a.max() > top):
            raise ValueError(f"{name} lies in 0 to {top}")
        out[name] = a
    return out


class Turns(SimpleNamespace):
    """The turns of one stage: number, duration and komega per turn, bad (turn x sensor) and
    marks (turn x sensor x blade, fractions of the revolution); channels names the device channel
    of each sensor row."""

    number: np.ndarray
    duration: np.ndarray
    komega: np.ndarray
    bad: np.ndarray
    marks: np.ndarray
    channels: np.ndarray

    def __repr__(self) -> str:
        t, s, b = self.marks.shape
        return f"<vexal.Turns {t} turns x {s} sensors x {b} blades>"


class BladeStream(_vexal.BladeStream):
    __doc__ = _vexal.BladeStream.__doc__

    def __init__(self, config: Config, tick: float = 1.0):
        # A copy of its own: the stream reads its configuration for its whole life, and a
        # change of the caller's during a feed would change the turns without a word.
        super().__init__(config.copy(), tick)

    def turns(self, stage: int, clear: bool = False) -> Turns:  # type: ignore[override]
        """The turns of a stage gathered so far; clear=True empties the store."""
        return Turns(**super().turns(stage, clear))

    def __repr__(self) -> str:
        counts = ", ".join(str(self.turn_count(s)) for s in range(self.stage_count))
        return f"<vexal.BladeStream {self.stage_count} stages, turns {counts}>"


# --- The stage analyses -------------------------------------------------------------------------

class PairResult(SimpleNamespace):
    """What the stage analysis leaves for one pair: per blade x sample arrays (residual,
    middle_line, velocity, stress, resonance, stall; None for a pair that is not checked) and
    per-blade statistics (mean, rms, deviation, st_stress, ...)."""

    def __repr__(self) -> str:
        b, n = self.residual.shape
        return f"<vexal.PairResult {b} blades x {n} samples, {'checked' if self.checked else 'not checked'}>"


class StageResult(SimpleNamespace):
    """The stage analysis of one stage: pairs (PairResult each), correlation, d_deviation."""

    def __repr__(self) -> str:
        return f"<vexal.StageResult {len(self.pairs)} pairs, {'shrouded' if self.shrouded else 'free-standing'}>"


def analyse_stage(config: Config, stage: int, series: Sequence) -> StageResult:
    """Runs the stage analysis on series: one (speed in rpm, time in s, amplitudes as blades x
    samples) per pair of the stage. The series stay the caller's (the analysis works on copies);
    the configuration's result areas (per-blade statistics, Correlation, ...) receive the run's
    values as the library leaves them. Runs on one configuration from several threads take
    their turns; copies (config.copy()) run side by side.

    config: the measurement configuration; its Mode, dN (the speed band of the resonance fit,
        rpm), Method and the stage's limits steer the run.
    stage: the stage's index, from 0.
    series: one (speed, time, amplitudes) per pair of the stage, as vexal.batch.pair_series
        reads them from a recording."""
    r = _vexal.analyse_stage(config, stage, [tuple(s) for s in series])
    r["pairs"] = [PairResult(**p) for p in r["pairs"]]
    return StageResult(**r)


# --- Operator notices ---------------------------------------------------------------------------

class NoticeWarning(UserWarning):
    """A notice the library gives its operator (a message box of the desktop system)."""


_notice_handler: Optional[Callable] = None


def set_notice_handler(handler: Optional[Callable[[str, str, int], Optional[int]]]) -> Optional[Callable]:
    """Sends the library's operator notices to handler(text, caption, flags), whose integer result
    (or None for the box's default button) answers the box; None restores warnings. Returns the
    previous handler."""
    global _notice_handler
    previous, _notice_handler = _notice_handler, handler
    return previous


def _notice(text: str, caption: str, flags: int) -> Optional[int]:
    if _notice_handler is not None:
        return _notice_handler(text, caption, flags)
    warnings.warn(f"{caption}: {text}" if caption else text, NoticeWarning, stacklevel=2)
    return None

from . import batch  # noqa: E402,F401  (vexal.batch without a separate import)
