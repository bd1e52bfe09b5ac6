# The wheel's compiled part: the project's CMake build makes the extension and libvexal.so, and
# both go into the package side by side, the extension finding the library beside itself.
import glob
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def version() -> str:
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(vexal VERSION ([0-9.]+)", f.read()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        out = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        # VEXAL_WHEEL_BUILD keeps the CMake tree between wheels (the test command's does).
        tree = os.environ.get("VEXAL_WHEEL_BUILD") or os.path.join(os.path.abspath(self.build_temp), "cmake")
        subprocess.run(["cmake", "-S", ROOT, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DVEXAL_TESTS=OFF",
                        "-DVEXAL_TOOLS=OFF", f"-DPython_EXECUTABLE={sys.executable}",
                        # The module looks for the library in its own directory.
                        "-DCMAKE_BUILD_WITH_INSTALL_RPATH=ON", "-DVEXAL_PYTHON_INSTALL_DIR=lib",
                        "-DCMAKE_INSTALL_LIBDIR=lib/vexal"], check=True)
        subprocess.run(["cmake", "--build", tree, "--target", "vexal_python", "-j", str(os.cpu_count() or 2)],
                       check=True)
        os.makedirs(out, exist_ok=True)
        module = glob.glob(os.path.join(tree, "python", "vexal", "_vexal*.so"))
        # The library under the name the module asks for (its soname); a wheel holds no links.
        soname = subprocess.run(["objdump", "-p", module[0]], check=True, capture_output=True,
                                text=True).stdout
        needed = re.search(r"NEEDED\s+(libvexal\.so\S*)", soname).group(1)
        shutil.copy2(module[0], os.path.join(out, os.path.basename(module[0])))
        shutil.copy2(os.path.realpath(os.path.join(tree, "bin", needed)), os.path.join(out, needed))


setup(version=version(), ext_modules=[Extension("vexal._vexal", sources=[])], cmdclass={"build_ext": CMakeBuild})
