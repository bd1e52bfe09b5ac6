# The export list (src/frame/exports.tsv) is the one source of the library's export table:
# the Linux version script is generated from it, and the export test checks both artefacts
# against it.
set(VEXAL_EXPORT_LIST ${CMAKE_SOURCE_DIR}/src/frame/exports.tsv)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VEXAL_EXPORT_LIST})

function(vexal_built_exports out)
  file(STRINGS ${VEXAL_EXPORT_LIST} lines REGEX "^built\t")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.*\t" "" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(vexal_write_version_script path)
  vexal_built_exports(names)
  set(body "{\n  global:\n")
  foreach(n IN LISTS names)
    string(APPEND body "    ${n};\n")
  endforeach()
  # The error classes stay visible so that a host can catch them by type.
  string(APPEND body "    extern \"C++\" {\n")
  foreach(e Error RangeError IntOverflow DivByZero InvalidOp ZeroDivide Overflow ReadError
      ConvertError InOutError FileOpenError ListIndexError AbstractError)
    foreach(kind "typeinfo for" "typeinfo name for" "vtable for")
      string(APPEND body "      \"${kind} vexal::${e}\";\n")
    endforeach()
  endforeach()
  # Their out-of-line members (the destructors), which a host's inline code refers to, and
  # the byte streams a host creates to hand to the configuration stream.
  string(APPEND body "      vexal::*;\n")
  # The batch path of the blade stream, beyond the C table.
  string(APPEND body "      TBLDStream::AddBlds*;\n")
  foreach(c TStream TFileStream TMemoryStream)
    string(APPEND body "      ${c}::*;\n")
    foreach(kind "typeinfo for" "typeinfo name for" "vtable for")
      string(APPEND body "      \"${kind} ${c}\";\n")
    endforeach()
  endforeach()
  string(APPEND body "    };\n  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${path} CONTENT "${body}" @ONLY)
endfunction()
