# The example script run as a user runs it, on the demo's recording: it must leave a PNG plot.
import os
import re
import subprocess
import sys

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "resonance_curve.py")


def test_example_plots_the_resonance_curves(demo, tmp_path):
    out = tmp_path / "resonance.png"
    run = subprocess.run([sys.executable, EXAMPLE, str(demo), "--out", str(out)], capture_output=True, text=True,
                         env={**os.environ, "MPLCONFIGDIR": str(tmp_path)})
    assert run.returncode == 0, run.stderr
    data = out.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and len(data) > 20000
    # The demo's mistuned blade 18 of the free stage resonates below blade 1.
    rpm = {int(b): float(r) for b, r in re.findall(r"blade (\d+): resonance [\d.]+ MPa at (\d+) rpm", run.stdout)}
    assert set(rpm) == {1, 18} and rpm[18] < 0.97 * rpm[1]
