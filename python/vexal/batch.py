"""Per-recording analysis over an archive of recordings, serially or on a dask.distributed
cluster, gathered into one pandas table of per-blade results.

    table = vexal.batch.run(paths, "rig.lfm")                   # serially
    table = vexal.batch.run(paths, "rig.lfm", client=client)    # one task per recording
"""
from __future__ import annotations

import os
from typing import Callable, Iterable, Optional, Sequence

import numpy as np

import vexal

COLUMNS = ["recording", "stage", "pair", "blade", "peak_stress", "resonance_rpm", "width_rpm", "damping",
           "band_too_wide", "stall_rms", "samples"]


def pair_prefix(stage: int, pair: int) -> str:
    """The channel names of a pair's series in a recording: "S1P1rpm", "S1P1time" and one
    amplitude channel per blade, "S1P1B01" ..., as the vexal command's demo writes them."""
    return f"S{stage + 1}P{pair + 1}"


def pair_series(rec: "vexal.Recording", stage: int, pair: int, blades: int) -> Optional[tuple]:
    """(speed, time, amplitudes blades x samples) of a pair, or None when the recording lacks it."""
    pre = pair_prefix(stage, pair)
    names = [pre + "rpm", pre + "time"] + [f"{pre}B{b + 1:02d}" for b in range(blades)]
    if not all(n in rec for n in names):
        return None
    speed, time = rec[names[0]].values(), rec[names[1]].values()
    ampl = np.vstack([rec[n].values() for n in names[2:]]) if blades else np.zeros((0, len(speed)), np.float32)
    return speed, time, ampl


def stall_rms(stall: np.ndarray) -> float:
    """The stall RMS of a blade: the RMS of its stall series over all revolutions."""
    return float(np.sqrt(np.mean(np.square(stall, dtype=np.float64)))) if len(stall) else 0.0


def blade_table(recording: str, config: str) -> "pandas.DataFrame":  # noqa: F821
    """The per-recording analysis: every stage of the measurement configuration whose pair series
    are in the recording goes through the stage analysis, with the configuration's band dN; one row
    per stage, pair and blade with the top of the resonance curve (peak_stress), the speed there
    (resonance_rpm), the curve's half-power width (width_rpm, between the speeds where it stays
    above peak / sqrt(2)) and the damping ratio it gives (vexal.resonance_width), whether dN is
    wider than that width (band_too_wide: the band then flattens and moves the peak), and the stall
    RMS, the RMS of the stall series over all revolutions (stall_rms)."""
    import pandas as pd

    cfg = vexal.Config(config)
    cfg.read_coefficients()
    rows = []
    with vexal.open(recording) as rec:
        for s, stage in enumerate(cfg.Stages):
            blades = stage.CountBlade
            series = [pair_series(rec, s, j, blades) for j in range(stage.CountPairs)]
            if not series or any(x is None for x in series):
                continue
            result = vexal.analyse_stage(cfg, s, series)
            for j, (pr, (speed, _, _)) in enumerate(zip(result.pairs, series)):
                if pr.resonance is None or len(speed) == 0:
                    continue
                top = np.argmax(pr.resonance, axis=1)
                for b in range(blades):
                    _, width, damping = vexal.resonance_width(pr.resonance[b], speed)
                    rows.append((os.fspath(recording), s, j, b, float(pr.resonance[b, top[b]]),
                                 float(speed[top[b]]), width, damping, bool(cfg.dN > width),
                                 stall_rms(pr.stall[b]), len(speed)))
    return pd.DataFrame(rows, columns=COLUMNS)


def _one(path: str, config: str, analysis: Callable, errors: str):
    try:
        return analysis(path, config), None
    except Exception as e:  # a recording that does not analyse must not cost the others theirs
        if errors == "raise":
            raise
        return None, f"{type(e).__name__}: {e}"


def run(recordings: Iterable, config, analysis: Callable = blade_table, client=None,
        errors: str = "raise") -> "pandas.DataFrame":  # noqa: F821
    """Runs analysis(recording, config) for every recording and concatenates the tables, in the
    order of recordings. config is the path of the measurement configuration (it travels to the
    workers as text). With client (a dask.distributed Client) each recording is one task on the
    cluster; without, the same calls run here one after another. errors="skip" leaves out the
    recordings that fail; their messages are in the result's attrs["failures"]."""
    import pandas as pd

    if errors not in ("raise", "skip"):
        raise ValueError('errors is "raise" or "skip"')
    paths: Sequence[str] = [os.fspath(p) for p in recordings]
    cfg = os.fspath(config)
    if client is None:
        outcomes = [_one(p, cfg, analysis, errors) for p in paths]
    else:
        # pure=False: the same recording named twice is analysed twice, as it is serially.
        futures = client.map(_one, paths, config=cfg, analysis=analysis, errors=errors, pure=False)
        outcomes = client.gather(futures)
    tables = [t for t, _ in outcomes if t is not None]
    table = pd.concat(tables, ignore_index=True) if tables else pd.DataFrame(columns=COLUMNS)
    table.attrs["failures"] = {p: msg for p, (_, msg) in zip(paths, outcomes) if msg is not None}
    return table
