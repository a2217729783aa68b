# Cross-compiles for 64-bit Windows with Debian's mingw-w64 and runs the
# results under Wine.
#
#   cmake -S windows -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=windows/cmake/mingw-w64-toolchain.cmake
#
# The posix thread model is required: GoogleTest needs std::thread and
# std::mutex, which the win32 thread model of this compiler lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PC_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${PC_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${PC_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${PC_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Stand-alone executables: no libstdc++, libgcc or winpthread DLLs to ship
# or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine (see wine-run), in a prefix of their own inside
# the build folder, so that nothing leaks into the user's ~/.wine and every
# build starts from a clean registry.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PC_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(PC_WINE64 NAMES wine64)
  if(PC_WINE64)
    set(PC_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/wine-run" "${PC_WINEPREFIX}" "${PC_WINE64}")
  endif()
endif()
