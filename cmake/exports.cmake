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

# The C++ side of the boundary. Every public class is marked VEXAL_CLASS (visible; dllexport
# on Windows, where that alone exports its members) and every free C++ function or variable of
# a public header VEXAL_VISIBLE, in namespace vexal. The Linux version script lets through all
# C++ symbols of namespace vexal and of each class that a public header marks VEXAL_CLASS (the
# names are read from the headers), so a new member or class is exported without a list to
# keep. Symbols stay hidden unless marked, so nothing internal leaks through the patterns.
function(vexal_public_classes out)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/vexal/*.h)
  set(names)
  foreach(h IN LISTS headers)
    file(STRINGS ${h} decls REGEX "^(class|struct) VEXAL_CLASS [A-Za-z_0-9]+")
    foreach(d IN LISTS decls)
      string(REGEX REPLACE "^(class|struct) VEXAL_CLASS ([A-Za-z_0-9]+).*$" "\\2" n "${d}")
      list(APPEND names ${n})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

function(vexal_write_version_script path)
  vexal_built_exports(names)
  set(body "{\n  global:\n")
  foreach(n IN LISTS names)
    string(APPEND body "    ${n};\n")
  endforeach()
  # The C interface (vexal/vexal_c.h), beside the table.
  string(APPEND body "    vx_*;\n")
  # Unquoted patterns are globs; "?" stands for the blank in "typeinfo for" and the like.
  string(APPEND body "    extern \"C++\" {\n")
  vexal_public_classes(classes)
  foreach(scope vexal ${classes})
    string(APPEND body "      ${scope}::*;\n")
    foreach(kind typeinfo?for typeinfo?name?for vtable?for)
      string(APPEND body "      ${kind}?${scope};\n      ${kind}?${scope}::*;\n")
    endforeach()
    string(APPEND body "      *thunk?to?${scope}::*;\n")
  endforeach()
  string(APPEND body "    };\n  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${path} CONTENT "${body}" @ONLY)
endfunction()
