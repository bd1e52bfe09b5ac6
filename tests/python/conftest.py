# Shared fixtures of the Python module's tests: the demo's measurement written by the vexal command.
import glob
import os
import subprocess

import pytest


def vexal_command():
    cmd = os.environ.get("VEXAL_COMMAND")
    if cmd:
        return cmd
    here = os.path.dirname(os.path.abspath(__file__))
    found = sorted(glob.glob(os.path.join(here, "..", "..", "build", "*", "bin", "vexal")))
    if not found:
        pytest.fail("the vexal command was not found; set VEXAL_COMMAND")
    return found[0]


@pytest.fixture(scope="session")
def demo(tmp_path_factory):
    """The directory the demo wrote: demo.lfm, demo.gts, demo.rbd, demo.bld, demo_tolm, demo.usm,
    and beside them what it printed, table.txt."""
    out = tmp_path_factory.mktemp("demo")
    with open(out / "table.txt", "w") as printed:
        subprocess.run([vexal_command(), "demo", "--out", str(out)], check=True, stdout=printed,
                       stderr=subprocess.DEVNULL)
    return out
