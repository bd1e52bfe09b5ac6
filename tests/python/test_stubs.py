# The type stubs and docstrings keep up with the extension: every public name is declared and
# every callable documented.
import ast
import os

import vexal
from vexal import _vexal


def test_stubs_declare_every_name_of_the_extension():
    stub = os.path.join(os.path.dirname(vexal.__file__), "_vexal.pyi")
    tree = ast.parse(open(stub, encoding="utf-8").read())
    declared = {n.name for n in tree.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    declared |= {t.target.id for t in tree.body if isinstance(t, ast.AnnAssign)}
    public = {n for n in dir(_vexal) if not n.startswith("__")}
    assert public - declared == set()
    classes = {n.name: n for n in tree.body if isinstance(n, ast.ClassDef)}
    for name, node in classes.items():
        attrs = {a.target.id for a in node.body if isinstance(a, ast.AnnAssign)}
        attrs |= {f.name for f in node.body if isinstance(f, ast.FunctionDef)}
        cls = getattr(_vexal, name)
        inherited = set(dir(Exception)) if issubclass(cls, Exception) else set(dir(object))
        real = {a for a in dir(cls) if not a.startswith("_") and a not in inherited}
        assert real - attrs == set(), name


def test_public_callables_have_docstrings():
    for name in vexal.__all__ + ["reject_outliers", "find_zone_vibrations", "harmonic_probe", "analyse_stage"]:
        obj = getattr(vexal, name)
        if callable(obj) and not isinstance(obj, type(vexal.Error)):
            assert (obj.__doc__ or "").strip(), name
    for name in ["open", "create", "batch.run", "batch.blade_table", "Channel.values", "Recording.add"]:
        obj = vexal
        for part in name.split("."):
            obj = getattr(obj, part)
        assert obj.__doc__.strip(), name
