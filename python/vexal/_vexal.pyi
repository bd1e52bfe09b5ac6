# Type stubs of the extension module vexal._vexal.
from os import PathLike
from typing import Any, Optional, Sequence, Union

import numpy as np
import numpy.typing as npt

_Path = Union[str, PathLike[str]]

GATE_DTYPE: np.dtype
PULSE_DTYPE: np.dtype

def library_version() -> str: ...

class Error(Exception): ...
class RangeError(Error): ...
class IntOverflow(Error): ...
class DivByZero(Error): ...
class InvalidOp(Error): ...
class ZeroDivide(Error): ...
class Overflow(Error): ...
class ReadError(Error): ...
class ConvertError(Error): ...
class InOutError(Error): ...
class FileOpenError(Error): ...
class ListIndexError(Error): ...
class AbstractError(Error): ...

class _Recording:
    path: str
    kind: str
    product: str
    test: str
    date: str
    count: int
    closed: bool
    def __init__(self, path: _Path, writable: bool) -> None: ...
    def passport(self, index: int) -> dict[str, Any]: ...
    def read32(self, index: int, want_x: bool) -> tuple[np.ndarray, Optional[np.ndarray], float, float]: ...
    def read64(self, index: int, want_x: bool) -> tuple[np.ndarray, Optional[np.ndarray], float, float]: ...
    def cpp_read_seconds(self, index: int, wide: bool) -> float: ...
    def add(self, name: str, values: np.ndarray, x: Optional[npt.ArrayLike], freq: float, units: str,
            x_units: str, char_name: str, k0: float, k1: float) -> None: ...
    def begin_batch(self) -> None: ...
    def end_batch(self, commit: bool) -> None: ...
    def remove(self, index: int) -> None: ...
    def close(self) -> None: ...

class Gates:
    gates: np.ndarray
    bld_file: str
    text: str
    file_name: str
    def __init__(self, path: Optional[_Path] = None) -> None: ...
    def load(self, path: _Path, add: bool = False) -> None: ...
    def save(self, path: _Path, bld_file: str = "", text: str = "") -> None: ...
    def copy(self) -> Gates: ...
    def __len__(self) -> int: ...

class Sensor:
    NameSensor: str
    Chan: int
    TypeSensor: int

class TachoComb:
    divisor: int
    sensNumber: int

class Pair:
    NamePair: str
    Peak: int
    Root: int
    SkipBlade: int
    Base: float
    TachoShift: float
    fi: float
    Checked: bool
    NumberBlade: np.ndarray
    Impuls: np.ndarray

class Stage:
    NameStage: str
    TypeStage: int
    Diametr: float
    FResonance: float
    CountBlade: int
    CountPairs: int
    TachoComb: TachoComb
    OrderBlade: bool
    KfSigma: float
    Q: float
    LimStressResonance: float
    LimStressStill: float
    CfResonance: float
    CfStill: float
    CountHarm: int
    OrderHarm: np.ndarray
    BIn: float
    BOut: float
    f1: float
    Pairs: list[Pair]

class Config:
    Signature: str
    FileName: str
    TypeFile: int
    CountStage: int
    CountSensors: int
    Mode: int
    dN: float
    LoTaho: float
    HiTaho: float
    thNumPoint: int
    LoAmpl: float
    HiAmpl: float
    mgNumPoint: int
    Method: int
    NomRotation: float
    c: float
    Range: tuple[float, float]
    ReportFile: str
    Coeff: np.ndarray
    Xt: np.ndarray
    Xn: np.ndarray
    Xm: np.ndarray
    n: int
    m: int
    f2: float
    f3: float
    f4: float
    g1: float
    g2: float
    g3: float
    g4: float
    g5: float
    h1: float
    h4: float
    h5: float
    NmPopravk: str
    NmSnom: str
    NmXnom: str
    b1: float
    b2: float
    NmSnomFree: str
    RunTahoByBlade: bool
    NmSource: str
    NmTarget: str
    NmMessage: str
    NmHolder: str
    NmGates: str
    UseGates: bool
    Stages: list[Stage]
    Sensors: list[Sensor]
    def __init__(self, path: Optional[_Path] = None) -> None: ...
    def save(self, path: _Path) -> None: ...
    def copy(self) -> Config: ...
    def load(self, path: _Path) -> None: ...
    def read_coefficients(self, verbose: bool = False) -> None: ...

class ControlPair:
    Root: int
    Peak: int
    Skip: int
    OrderChanTacho: int
    divisorTacho: int
    Diametr: float
    AutoScaleY: bool
    MinY: float
    MaxY: float
    ShiftTacho: float

class RecordingConfig:
    gates: Gates
    GateFileName: str
    Signature: str
    FileName: str
    PlayFileName: str
    CountChannel: int
    Channels: np.ndarray
    Pair1: ControlPair
    Pair2: ControlPair
    CountBlade: int
    CountImpuls: int
    Impuls: np.ndarray
    OrderBlade: np.ndarray
    CompLevel: np.ndarray
    SensorName: list[str]
    TypeSensor: np.ndarray
    Comm: str
    AxisX: bool
    SizeBuf: int
    Astop: int
    Incrmodule: int
    Astart: int
    Trace: int
    aFreq: float
    def __init__(self, path: Optional[_Path] = None) -> None: ...
    def save(self, path: _Path) -> None: ...
    def copy(self) -> RecordingConfig: ...
    def load_gates(self) -> None: ...

class BladeStream:
    stage_count: int
    def __init__(self, config: Config, tick: float = 1.0) -> None: ...
    def feed(self, pulses: np.ndarray) -> None: ...
    def turns(self, stage: int, clear: bool = False) -> Any: ...
    def turn_count(self, stage: int) -> int: ...

_F = npt.ArrayLike

def reject_outliers(series: _F, width: int, low: float, threshold: float) -> tuple[np.ndarray, int]: ...
def reject_spikes(series: _F, low: float, high: float) -> tuple[np.ndarray, np.ndarray, int]: ...
def remove_trend(x: _F, y: _F) -> tuple[np.ndarray, np.ndarray]: ...
def add_trend(residual: _F, fit: _F) -> np.ndarray: ...
def min_max_mean(series: _F) -> tuple[float, float, float, float, int, int]: ...
def check_order(a: _F, b: _F, tolerance: float) -> tuple[float, bool]: ...
def find_zone_vibrations(stress: _F, speed: _F, dN: float, method: int = 0) -> tuple[np.ndarray, np.ndarray, np.ndarray]: ...
def resonance_width(curve: _F, rpm: _F) -> tuple[float, float, float]: ...
def stress_by_velocity(amplitude: _F, speed: _F, mean: _F, beta: float, diameter: float, k: float) -> tuple[np.ndarray, np.ndarray]: ...
def steady_stress(amplitude: _F, speed: _F, beta: float, diameter: float, k: float, tolerance: float) -> tuple[float, float, Optional[float]]: ...
def lin_interp(x: _F, y: _F, value: float) -> tuple[float, int]: ...
def matr_interp(axis1: _F, axis2: _F, table: _F, z1: float, z2: float) -> tuple[float, int]: ...
def correlation_probe(a: _F, b: _F, max_shift: int) -> tuple[int, np.ndarray]: ...
def harmonic_probe(a: _F, b: _F) -> tuple[int, np.ndarray]: ...
def significant_harm(spectrum: _F, count: int) -> float: ...
def set_available_channels(count: int) -> None: ...
def available_channels() -> int: ...
def analyse_stage(config: Config, stage: int, series: Sequence[tuple[_F, _F, _F]]) -> dict[str, Any]: ...
