# The module as a wheel installed it into a virtual environment: found there and nowhere else,
# its library beside it, its version and extras in the package metadata.
import glob
import importlib.metadata as metadata
import os
import re
import sys

import numpy as np

import vexal


def test_the_module_comes_from_the_environment_with_its_library():
    here = os.path.dirname(vexal.__file__)
    assert here.startswith(sys.prefix) and "site-packages" in here
    assert not here.startswith(os.environ["VEXAL_SOURCE"])
    assert glob.glob(os.path.join(here, "libvexal.so*")) and os.path.exists(os.path.join(here, "_vexal.pyi"))


def test_version_and_extras_in_the_metadata():
    with open(os.path.join(os.environ["VEXAL_SOURCE"], "CMakeLists.txt"), encoding="utf-8") as f:
        project = re.search(r"project\(vexal VERSION ([0-9.]+)", f.read()).group(1)
    assert vexal.__version__ == metadata.version("vexal") == project
    assert "batch" in metadata.metadata("vexal").get_all("Provides-Extra")
    batch = {re.split(r"[ ;<>=]", r)[0] for r in metadata.requires("vexal") if "extra == 'batch'" in r}
    assert batch == {"pandas", "distributed"}


def test_a_recording_round_trip(tmp_path):
    with vexal.create(tmp_path / "r") as rec:
        rec.add("a", np.arange(5, dtype=np.int16), units="um")
    with vexal.open(tmp_path / "r") as rec:
        np.testing.assert_array_equal(rec["a"].values(), np.arange(5))
