# SPDX-License-Identifier: Apache-2.0
"""The tavlin Python package over libtavlin from the CMake build.

Build the project first (cmake ... && cmake --build build), then, with Debian's Python:
    /usr/bin/python3 -m venv --system-site-packages V
    V/bin/pip install --no-build-isolation ./python
The package carries its own copy of libtavlin, liblisomat, the modules and their data, so
it keeps working when the build folder goes. TAVLIN_BUILD_DIR names another build folder.
"""

import atexit
import os
import shutil
import tempfile

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BUILD = os.path.abspath(os.environ.get("TAVLIN_BUILD_DIR", os.path.join(ROOT, "build")))
BIN = os.path.join(BUILD, "bin")

# Build products go to a temporary folder, never into the checkout: it may be read-only, and
# a build/ or egg-info left there from an earlier build would be picked up again.
SCRATCH = tempfile.mkdtemp(prefix="tavlin-python-")
atexit.register(shutil.rmtree, SCRATCH, ignore_errors=True)


def copy_working_folder(target: str) -> None:
    """libtavlin and what it reads with (its worker program for supervised readings too),
    laid out as the build's working folder."""
    if not os.path.isfile(os.path.join(BIN, "libtavlin.so.1")):
        raise SystemExit(f"no libtavlin.so in {BIN}: build the project with CMake first, "
                         "or set TAVLIN_BUILD_DIR")
    # Under the names the loader asks for (their sonames).
    for name in ("libtavlin.so.1", "liblisomat.so.1", "tavlin-worker"):
        shutil.copy2(os.path.join(BIN, name), os.path.join(target, name))
    for folder in ("dll", "data"):
        destination = os.path.join(target, folder)
        shutil.rmtree(destination, ignore_errors=True)
        shutil.copytree(os.path.join(BIN, folder), destination)


class BuildWithLibrary(build_ext):
    def run(self):
        package = os.path.join(self.build_lib, "tavlin")
        os.makedirs(package, exist_ok=True)
        copy_working_folder(package)
        self.library_dirs.append(package)
        super().run()


setup(
    name="tavlin",
    version="1.10",
    description="Read and write Data Matrix and Aztec symbols",
    packages=["tavlin"],
    package_data={"tavlin": ["py.typed", "*.pyi"]},
    ext_modules=[
        Pybind11Extension(
            "tavlin._tavlin",
            ["src/tavlin_module.cpp"],
            include_dirs=[os.path.join(ROOT, "library", "include")],
            libraries=[":libtavlin.so.1"],
            runtime_library_dirs=["$ORIGIN"],
            cxx_std=20,
        )
    ],
    cmdclass={"build_ext": BuildWithLibrary},
    install_requires=["numpy"],
    python_requires=">=3.9",
    zip_safe=False,
    options={
        "build": {"build_base": os.path.join(SCRATCH, "build")},
        "egg_info": {"egg_base": SCRATCH},
        "bdist_wheel": {"bdist_dir": os.path.join(SCRATCH, "bdist")},
    },
)
