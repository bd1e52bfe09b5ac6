# Installs the build into a fresh prefix and imports the module from there alone: the package
# directory under the prefix on PYTHONPATH, libvexal.so found through the extension's run path.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${err}")
endif()
set(ENV{PYTHONPATH} ${WORK}/prefix/${PYDIR})
unset(ENV{LD_LIBRARY_PATH})
execute_process(COMMAND ${PYTHON} -c
  "import vexal, vexal.batch; cfg = vexal.Config(); print(vexal.__file__, cfg.Stages[0].CountBlade)"
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^${WORK}/prefix/.*/vexal/__init__.py 20")
  message(FATAL_ERROR "the installed module does not import (${rc}):\n${out}${err}")
endif()
foreach(f _vexal.pyi py.typed batch.py)
  if(NOT EXISTS ${WORK}/prefix/${PYDIR}/vexal/${f})
    message(FATAL_ERROR "${f} was not installed")
  endif()
endforeach()
