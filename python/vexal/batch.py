"""Per-recording analysis over an archive of recordings, serially, on dask's local threads or
processes, or on a dask.distributed cluster, gathered into one pandas table of per-blade
results numbered as the vexal command's table numbers them (stages, pairs and blades from 1).

    table = vexal.batch.run(paths, "rig.lfm")                        # serially
    table = vexal.batch.run(paths, "rig.lfm", scheduler="threads")   # dask's threaded scheduler
    table = vexal.batch.run(paths, "rig.lfm", client=client)         # one task per recording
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
                    rows.append((os.fspath(recording), s + 1, j + 1, b + 1, float(pr.resonance[b, top[b]]),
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


class _Progress:
    """A progress bar of tqdm where it is installed and wanted, else nothing."""

    def __init__(self, total: int, progress: Optional[bool]):
        self._bar = None
        if progress is False or (progress is None and total < 2):
            return
        try:
            from tqdm.auto import tqdm
        except ImportError:
            if progress:
                raise ImportError("progress=True needs tqdm") from None
            return
        self._bar = tqdm(total=total, desc="recordings", unit="recording")

    def step(self) -> None:
        if self._bar is not None:
            self._bar.update(1)

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()


def _on_dask(paths: Sequence[str], cfg: str, analysis: Callable, errors: str, scheduler: str,
             bar: _Progress) -> list:
    import dask
    from dask.callbacks import Callback

    tasks = [dask.delayed(_one, pure=False)(p, cfg, analysis, errors) for p in paths]
    keys = {t.key for t in tasks}

    class Ticks(Callback):
        def _posttask(self, key, result, dsk, state, worker_id):
            if key in keys:
                bar.step()

    with Ticks():
        return list(dask.compute(*tasks, scheduler=scheduler))


def _on_cluster(paths: Sequence[str], cfg: str, analysis: Callable, errors: str, client, bar: _Progress) -> list:
    import distributed

    # pure=False: the same recording named twice is analysed twice, as it is serially.
    futures = client.map(_one, paths, config=cfg, analysis=analysis, errors=errors, pure=False)
    for _ in distributed.as_completed(futures):
        bar.step()
    return client.gather(futures)


def run(recordings: Iterable, config, analysis: Callable = blade_table, client=None,
        errors: str = "raise", scheduler: Optional[str] = None,
        progress: Optional[bool] = None) -> "pandas.DataFrame":  # noqa: F821
    """Runs analysis(recording, config) for every recording and concatenates the tables, in the
    order of recordings.

    recordings: paths of TOLM recordings (directories or descriptors) or DUVA files.
    config: the path of the measurement configuration (it travels to the workers as text, and
        each analysis reads its own copy).
    analysis: analysis(path, config) -> DataFrame; blade_table by default.
    client: a dask.distributed Client: each recording becomes one task on its cluster.
    errors: "raise" stops at the first recording that fails; "skip" leaves out the recordings
        that fail, their messages in the result's attrs["failures"].
    scheduler: without client, "threads" or "processes" runs the recordings as tasks on dask's
        local scheduler of that name (dask.compute); None runs them here one after another.
    progress: True shows a progress bar (tqdm) as recordings finish, False none; None shows one
        where tqdm is installed and there is more than one recording."""
    import pandas as pd

    if errors not in ("raise", "skip"):
        raise ValueError('errors is "raise" or "skip"')
    if scheduler not in (None, "threads", "processes", "synchronous"):
        raise ValueError('scheduler is "threads", "processes" or "synchronous"')
    if client is not None and scheduler is not None:
        raise ValueError("a client or a scheduler, not both")
    paths: Sequence[str] = [os.fspath(p) for p in recordings]
    cfg = os.fspath(config)
    bar = _Progress(len(paths), progress)
    try:
        if client is not None:
            outcomes = _on_cluster(paths, cfg, analysis, errors, client, bar)
        elif scheduler is not None:
            outcomes = _on_dask(paths, cfg, analysis, errors, scheduler, bar)
        else:
            outcomes = []
            for p in paths:
                outcomes.append(_one(p, cfg, analysis, errors))
                bar.step()
    finally:
        bar.close()
    tables = [t for t, _ in outcomes if t is not None]
    table = pd.concat(tables, ignore_index=True) if tables else pd.DataFrame(columns=COLUMNS)
    table.attrs["failures"] = {p: msg for p, (_, msg) in zip(paths, outcomes) if msg is not None}
    return table
