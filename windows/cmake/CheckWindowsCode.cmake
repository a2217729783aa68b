# Fails when Windows-only code of the project is not compiled by the Windows
# build: a *_win32.cpp/.h, or a file with a branch only Windows compiles, that
# is neither compiled nor included by a compiled file.
#
#   cmake -DPC_ROOT=<repo> -DREACHED=<reached-files.txt>
#         -DLEFT_OUT=<left-out-sources.txt> -P CheckWindowsCode.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/WindowsBranches.cmake)
file(STRINGS "${REACHED}" reached)
file(STRINGS "${LEFT_OUT}" left_out)
pc_windows_only_files("${PC_ROOT}" windows_only_files)
set(missing "")
foreach(f IN LISTS windows_only_files)
  if(NOT f IN_LIST reached)
    set(why "")
    set(reason "")
    foreach(entry IN LISTS left_out)
      string(FIND "${entry}" "${f} -> " at)
      if(at EQUAL 0)
        string(LENGTH "${f} -> " skip)
        string(SUBSTRING "${entry}" ${skip} -1 reason)
        set(why " (${reason})")
      endif()
    endforeach()
    # Code that needs Qt is for the whole program's Windows build
    # (PIECECOUNT_WINDOWS_PROGRAM), which checks it the same way.
    if(reason MATCHES ": uses Qt \\(")
      continue()
    endif()
    list(APPEND missing "  ${f}${why}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n" text)
  message(FATAL_ERROR "Windows-only code that the Windows build does not compile:\n${text}\n"
          "Move the Windows part into a Qt-free *_win32.cpp unit.")
endif()
message(STATUS "All Windows-only code is compiled by the Windows build")
