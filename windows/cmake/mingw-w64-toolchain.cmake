# Cross-compiles PieceCount for 64-bit Windows with Debian's mingw-w64 against
# the Qt for Windows that scripts/build-qt-windows builds, and runs the tests
# under Wine:
#
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=windows/cmake/mingw-w64-toolchain.cmake \
#         -DPIECECOUNT_WINDOWS_QT=$(scripts/build-qt-windows --print-prefix) \
#         [-DPIECECOUNT_WINDOWS_DEPS=$(scripts/build-windows-deps)]
#
# Without PIECECOUNT_WINDOWS_QT it builds the Qt-free parts (windows/).
# PIECECOUNT_WINDOWS_DEPS is the folder of libmosquitto and OpenSSL for
# Windows (scripts/build-windows-deps), searched like Qt's.
#
# The posix thread model is required: GoogleTest needs std::thread and
# std::mutex, which the win32 thread model of this compiler lacks, and Qt was
# built with it. With Qt the C++ runtime is shared (libstdc++-6.dll and
# friends), as Qt's DLLs use it: the program and Qt must share one runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PC_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${PC_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${PC_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${PC_MINGW_TRIPLE}-windres)

# Qt for Windows, and the host's Qt tools (moc, rcc, uic) of the same version.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIECECOUNT_WINDOWS_QT PIECECOUNT_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${PC_MINGW_TRIPLE} ${PIECECOUNT_WINDOWS_QT} ${PIECECOUNT_WINDOWS_DEPS})
set(QT_HOST_PATH /usr CACHE PATH "Host Qt for the build tools")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host Qt")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without Qt, stand-alone executables: no runtime DLLs to find under Wine.
if(NOT PIECECOUNT_WINDOWS_QT)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

# Where the DLLs of the mingw runtime are, for Wine and for deployment.
set(PC_MINGW_RUNTIME_DIRS /usr/lib/gcc/${PC_MINGW_TRIPLE}/12-posix /usr/${PC_MINGW_TRIPLE}/lib)

# Test programs run under Wine (see wine-run), in a prefix of their own inside
# the build folder, so that nothing leaks into the user's ~/.wine and every
# build starts from a clean registry. They find the DLLs of Qt and of the
# runtime through WINEPATH.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PC_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(PC_WINE64 NAMES wine64)
  if(PC_WINE64)
    # The Wine server beside it, which wine-run starts.
    get_filename_component(_pc_wine_dir "${PC_WINE64}" DIRECTORY)
    find_program(PC_WINESERVER NAMES wineserver64 wineserver PATHS "${_pc_wine_dir}" NO_DEFAULT_PATH)
    set(PC_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
    set(_pc_dll_dirs ${PIECECOUNT_WINDOWS_QT}/bin ${PC_MINGW_RUNTIME_DIRS})
    if(PIECECOUNT_WINDOWS_DEPS)
      list(APPEND _pc_dll_dirs ${PIECECOUNT_WINDOWS_DEPS}/bin)
    endif()
    list(JOIN _pc_dll_dirs ":" _pc_dll_dirs)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/wine-run" "${PC_WINEPREFIX}" "${PC_WINE64}" "${_pc_dll_dirs}")
  endif()
endif()
