# Installs the build into a fresh prefix and builds the README's example host against it, once
# through the CMake package and once through pkg-config; both hosts must run.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
# The installed library names its version: libvexal.so is a link for building against it.
run(readelf -d ${WORK}/prefix/lib/libvexal.so)
if(NOT SONAME MATCHES "^libvexal\\.so\\.[0-9]+\\.[0-9]+$" OR NOT last_output MATCHES "SONAME[^\n]*\\[${SONAME}\\]")
  message(FATAL_ERROR "libvexal.so without the soname ${SONAME}:\n${last_output}")
endif()
if(NOT EXISTS ${WORK}/prefix/lib/${SONAME})
  message(FATAL_ERROR "${SONAME} is not installed")
endif()
run(${CMAKE_COMMAND} -S ${EXAMPLE} -B ${WORK}/host -G Ninja -DCMAKE_CXX_COMPILER=${CXX}
  -DCMAKE_PREFIX_PATH=${WORK}/prefix)
run(${CMAKE_COMMAND} --build ${WORK}/host)
run(${WORK}/host/host)
if(NOT last_output MATCHES "1 stage\\(s\\), 20 blades, 3 sensors")
  message(FATAL_ERROR "unexpected output of the example host:\n${last_output}")
endif()

set(ENV{PKG_CONFIG_PATH} ${WORK}/prefix/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs vexal OUTPUT_VARIABLE flags RESULT_VARIABLE rc
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know vexal")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
# The flags carry the run path: the host starts as built, with no environment set.
run(${CXX} ${EXAMPLE}/host.cpp ${flags} -o ${WORK}/host_pc)
run(${WORK}/host_pc)

# What comes with the command: the man page made from its help, bash completion that
# completes, the licence and the README.
set(share ${WORK}/prefix/share)
foreach(f man/man1/vexal.1 bash-completion/completions/vexal doc/vexal/LICENSE doc/vexal/README.md)
  if(NOT EXISTS ${share}/${f})
    message(FATAL_ERROR "share/${f} is not installed")
  endif()
endforeach()
file(READ ${share}/man/man1/vexal.1 man)
foreach(s "\\.TH VEXAL \"1\"" "\\.SS demo" "\\.SS inspect" "\\.SS convert" "\\.SS export" "\\.SS plot"
    "--summary" "--force" "EXIT STATUS")
  if(NOT man MATCHES "${s}")
    message(FATAL_ERROR "the man page lacks ${s}")
  endif()
endforeach()
file(READ ${share}/doc/vexal/LICENSE licence)
if(NOT licence MATCHES "^MIT License")
  message(FATAL_ERROR "the installed LICENSE is not the MIT licence")
endif()
# The completion as bash calls it.
run(bash ${CMAKE_CURRENT_LIST_DIR}/check_completion.sh ${share}/bash-completion/completions/vexal)
