# Fails when Windows-only code of the project is not compiled by the Windows
# build: a *_win32.cpp/.h, or a file with a branch only Windows compiles (on
# _WIN32 or Qt's Q_OS_WIN), that is neither compiled nor included by a
# compiled file. What was compiled is
# what the compiler reported to Ninja (its dependency log), so a file left out
# by the build files or by an #ifdef on the way is caught too.
#
#   cmake -DPC_ROOT=<repo> -DBUILD=<Windows build folder> -DNINJA=<ninja>
#         -P CheckCompiledWindowsCode.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/WindowsBranches.cmake)
# This build has Qt: Qt's Q_OS_WIN marks Windows-only code as _WIN32 does.
set(PC_WINDOWS_MACROS Q_OS_WIN)

execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t deps
  OUTPUT_VARIABLE deps RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Cannot read the dependency log of ${BUILD}")
endif()
# Lines "    <file>" under each object: the source and every header it read.
string(REGEX MATCHALL "\n    [^\n]+" lines "${deps}")
set(reached "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${BUILD}/${path}")
  endif()
  cmake_path(NORMAL_PATH path)
  cmake_path(IS_PREFIX PC_ROOT "${path}" NORMALIZE inside)
  if(inside)
    file(RELATIVE_PATH rel "${PC_ROOT}" "${path}")
    list(APPEND reached "${rel}")
  endif()
endforeach()
list(REMOVE_DUPLICATES reached)
list(LENGTH reached count)
if(count EQUAL 0)
  message(FATAL_ERROR "The dependency log of ${BUILD} names no file of the project: is it built?")
endif()

pc_windows_only_files("${PC_ROOT}" windows_only_files)
list(LENGTH windows_only_files checked)
set(missing "")
foreach(f IN LISTS windows_only_files)
  if(NOT f IN_LIST reached)
    list(APPEND missing "  ${f}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n" text)
  message(FATAL_ERROR "Windows-only code that the Windows build does not compile:\n${text}")
endif()
message(STATUS "All ${checked} files with Windows-only code are compiled by the Windows build "
        "(${count} files of the project compiled)")
