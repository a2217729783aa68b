# Cross-builds for 64-bit Windows inside this build, in <build>/windows, and
# lists the tests, which run under Wine, among this build's tests ("win."
# prefix, label "windows"):
#
# - by default the Qt-free parts (windows/): the models and the Win32 backends
#   with their tests;
# - with PIECECOUNT_WINDOWS_PROGRAM=ON the whole program, against the Qt for
#   Windows of scripts/build-qt-windows (PIECECOUNT_WINDOWS_QT, by default its
#   cache folder): the test folders as on Linux, the Win32 backends, a run of
#   the deployed program on Xvfb, its installer, and a serial port mapped to
#   a pseudo-terminal (windows/program/). PIECECOUNT_WINDOWS_DEPS names the
#   folder of libmosquitto and OpenSSL for Windows (scripts/build-windows-deps)
#   where they are built.
#
# PIECECOUNT_WINDOWS_TESTS: AUTO (the default) builds them when mingw-w64 and
# Wine (and for the whole program Qt for Windows) are there, ON insists on
# them, OFF leaves them out.
set(PIECECOUNT_WINDOWS_TESTS AUTO CACHE STRING
    "Cross-build the program for Windows and run its tests under Wine (AUTO, ON, OFF)")
set_property(CACHE PIECECOUNT_WINDOWS_TESTS PROPERTY STRINGS AUTO ON OFF)
option(PIECECOUNT_WINDOWS_PROGRAM "Cross-build the whole program against Qt for Windows, not only the Qt-free parts" OFF)

# A Windows build is the real thing; the cross build is for other hosts.
if(PIECECOUNT_WINDOWS_TESTS STREQUAL "OFF" OR WIN32)
  return()
endif()

if(PIECECOUNT_WINDOWS_PROGRAM AND NOT PIECECOUNT_WINDOWS_QT)
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/build-qt-windows" --print-prefix
    OUTPUT_VARIABLE _pc_qt OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _pc_rc ERROR_QUIET)
  if(_pc_rc EQUAL 0)
    set(PIECECOUNT_WINDOWS_QT "${_pc_qt}")
  endif()
endif()
set(PIECECOUNT_WINDOWS_QT "${PIECECOUNT_WINDOWS_QT}" CACHE PATH "Qt for Windows (scripts/build-qt-windows)")
set(PIECECOUNT_WINDOWS_DEPS "" CACHE PATH "libmosquitto and OpenSSL for Windows (scripts/build-windows-deps)")

find_program(PC_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(PC_WINE64_PROGRAM NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PC_WINE64_PROGRAM NAMES wine64)
set(_pc_why "")
if(NOT PC_MINGW_CXX OR NOT PC_WINE64_PROGRAM)
  set(_pc_why "needs x86_64-w64-mingw32-g++-posix (Debian package mingw-w64) and wine64 (package wine64)")
elseif(PIECECOUNT_WINDOWS_PROGRAM AND NOT EXISTS "${PIECECOUNT_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake")
  set(_pc_why "needs Qt for Windows in PIECECOUNT_WINDOWS_QT (\"${PIECECOUNT_WINDOWS_QT}\"): run scripts/build-qt-windows")
endif()
if(_pc_why)
  if(PIECECOUNT_WINDOWS_TESTS STREQUAL "AUTO")
    message(STATUS "Windows tests left out: ${_pc_why}")
    return()
  endif()
  message(FATAL_ERROR "PIECECOUNT_WINDOWS_TESTS=ON ${_pc_why}")
endif()

include(ExternalProject)
# The two kinds of cross build in folders of their own: they differ in source.
set(_pc_windows_build "${CMAKE_BINARY_DIR}/windows")
if(PIECECOUNT_WINDOWS_PROGRAM)
  set(_pc_windows_build "${CMAKE_BINARY_DIR}/windows-program")
endif()
set(_pc_launcher "")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(_pc_launcher "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()
if(PIECECOUNT_WINDOWS_PROGRAM)
  set(_pc_source "${PROJECT_SOURCE_DIR}")
  set(_pc_args
    "-DPIECECOUNT_WINDOWS_QT=${PIECECOUNT_WINDOWS_QT}"
    "-DPIECECOUNT_WINDOWS_DEPS=${PIECECOUNT_WINDOWS_DEPS}"
    "-DPIECECOUNT_BUILD_TESTS=ON")
else()
  set(_pc_source "${PROJECT_SOURCE_DIR}/windows")
  set(_pc_args "")
endif()
ExternalProject_Add(pc_windows
  SOURCE_DIR "${_pc_source}"
  BINARY_DIR "${_pc_windows_build}"
  PREFIX "${CMAKE_BINARY_DIR}/windows-ep"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/windows/cmake/mingw-w64-toolchain.cmake"
    "-DCMAKE_BUILD_TYPE=Release"
    ${_pc_args}
    ${_pc_launcher}
  BUILD_ALWAYS TRUE
  INSTALL_COMMAND ""
  USES_TERMINAL_CONFIGURE TRUE
  USES_TERMINAL_BUILD TRUE)

# CTest reads the Windows build's test list from its folder.
set(_pc_include "${CMAKE_BINARY_DIR}/windows-tests.cmake")
file(WRITE "${_pc_include}"
"if(EXISTS \"${_pc_windows_build}/CTestTestfile.cmake\")
  subdirs(\"${_pc_windows_build}\")
else()
  add_test(win.NotBuilt \"${CMAKE_COMMAND}\" -E echo \"The Windows build is missing: build the target pc_windows\")
  set_tests_properties(win.NotBuilt PROPERTIES WILL_FAIL TRUE LABELS windows)
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_pc_include}")
