# Builds the Windows build of the Qt-free parts (windows/) as a cross build
# inside this build, in <build>/windows, and lists its tests, which run under
# Wine, among this build's tests ("win." prefix, label "windows").
#
# PIECECOUNT_WINDOWS_TESTS: AUTO (the default) builds them when mingw-w64 and
# Wine are installed, ON insists on them, OFF leaves them out.
set(PIECECOUNT_WINDOWS_TESTS AUTO CACHE STRING
    "Cross-build the Qt-free parts for Windows and run their tests under Wine (AUTO, ON, OFF)")
set_property(CACHE PIECECOUNT_WINDOWS_TESTS PROPERTY STRINGS AUTO ON OFF)

# A Windows build is the real thing; the cross build is for other hosts.
if(PIECECOUNT_WINDOWS_TESTS STREQUAL "OFF" OR WIN32)
  return()
endif()

find_program(PC_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(PC_WINE64_PROGRAM NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PC_WINE64_PROGRAM NAMES wine64)
if(NOT PC_MINGW_CXX OR NOT PC_WINE64_PROGRAM)
  set(_pc_why "needs x86_64-w64-mingw32-g++-posix (Debian package mingw-w64) and wine64 (package wine64)")
  if(PIECECOUNT_WINDOWS_TESTS STREQUAL "AUTO")
    message(STATUS "Windows tests left out: ${_pc_why}")
    return()
  endif()
  message(FATAL_ERROR "PIECECOUNT_WINDOWS_TESTS=ON ${_pc_why}")
endif()

include(ExternalProject)
set(_pc_windows_build "${CMAKE_BINARY_DIR}/windows")
ExternalProject_Add(pc_windows
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/windows"
  BINARY_DIR "${_pc_windows_build}"
  PREFIX "${CMAKE_BINARY_DIR}/windows-ep"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/windows/cmake/mingw-w64-toolchain.cmake"
    "-DCMAKE_BUILD_TYPE=Release"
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
