# The example script run as a user runs it, on the demo's recording: it must leave a PNG plot.
import os
import re
import subprocess
import sys

from vexal import batch

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "resonance_curve.py")


def test_example_plots_the_resonance_curves(demo, tmp_path):
    out = tmp_path / "resonance.png"
    run = subprocess.run([sys.executable, EXAMPLE, str(demo), "--out", str(out)], capture_output=True, text=True,
                         env={**os.environ, "MPLCONFIGDIR": str(tmp_path)})
    assert run.returncode == 0, run.stderr
    data = out.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 20000
    # The demo's mistuned blade 18 of the free stage resonates below blade 1, with the figures the
    # batch gives for that pair (the configuration's band).
    found = {int(b): (float(p), float(r))
             for b, p, r in re.findall(r"blade (\d+): resonance ([\d.]+) MPa at (\d+) rpm", run.stdout)}
    assert set(found) == {1, 18} and found[18][1] < 0.97 * found[1][1]
    table = batch.blade_table(str(demo / "demo_tolm"), str(demo / "demo.lfm"))
    for b, (peak, rpm) in found.items():
        row = table[(table.stage == 2) & (table.pair == 1) & (table.blade == b)].iloc[0]
        assert abs(row.peak_stress - peak) <= 0.05 + 1e-9 and abs(row.resonance_rpm - rpm) <= 0.5 + 1e-9
