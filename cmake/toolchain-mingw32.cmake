# 32-bit Windows cross build; the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
set(VEXAL_MINGW_TRIPLE i686-w64-mingw32)
set(VEXAL_MINGW_RUNTIME_DIRS /usr/lib/gcc/i686-w64-mingw32/12-posix /usr/i686-w64-mingw32/lib)
# The shared GCC runtime that ships beside the DLL (exceptions unwind with DWARF frames here).
set(VEXAL_MINGW_RUNTIME libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
# Double and Single arithmetic in SSE registers, rounded as on the native build (x87 would
# keep intermediates in extended precision and give other sums).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
