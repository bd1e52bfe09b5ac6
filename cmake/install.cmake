# Installation as a host developer expects it: the headers, the shared library, a CMake
# package (find_package(vexal) gives the target vexal::vexal) and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

target_include_directories(vexal INTERFACE $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(vexal INTERFACE cxx_std_20)

install(TARGETS vexal EXPORT vexalTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/vexal DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # Exceptions reach the host only through the shared GCC runtime, which ships beside the DLL.
  foreach(dll IN LISTS VEXAL_MINGW_RUNTIME)
    install(FILES ${VEXAL_RT_${dll}} DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endif()

set(pkgdir ${CMAKE_INSTALL_LIBDIR}/cmake/vexal)
install(EXPORT vexalTargets NAMESPACE vexal:: DESTINATION ${pkgdir})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/vexalConfig.cmake.in
  ${CMAKE_BINARY_DIR}/vexalConfig.cmake INSTALL_DESTINATION ${pkgdir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/vexalConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/vexalConfig.cmake ${CMAKE_BINARY_DIR}/vexalConfigVersion.cmake
  DESTINATION ${pkgdir})

configure_file(${CMAKE_SOURCE_DIR}/cmake/vexal.pc.in ${CMAKE_BINARY_DIR}/vexal.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/vexal.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
