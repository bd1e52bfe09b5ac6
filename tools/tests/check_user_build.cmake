# Configures the sources as a user does (no preset, no options) and checks that the build
# needs neither GoogleTest nor warnings-as-errors, and that the command can be left out.
file(REMOVE_RECURSE ${WORK})
function(configure dir)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -G Ninja -DCMAKE_CXX_COMPILER=${CXX} ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configuring ${ARGN} failed (${rc}):\n${out}")
  endif()
endfunction()

configure(${WORK}/plain)
file(READ ${WORK}/plain/build.ninja ninja)
foreach(word -Werror googletest gtest)
  string(FIND "${ninja}" "${word}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "a user's build refers to ${word}")
  endif()
endforeach()
string(FIND "${ninja}" "bin/vexal:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "a user's build lacks the vexal command")
endif()

# Without the command, CLI11 and nlohmann-json are not looked for.
configure(${WORK}/lean -DVEXAL_TOOLS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON)
file(READ ${WORK}/lean/build.ninja ninja)
string(FIND "${ninja}" "bin/vexal:" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "VEXAL_TOOLS=OFF still builds the vexal command")
endif()
