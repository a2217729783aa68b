# pc_windows_view(<file> <includes-var> <windows-code-var>)
#
# Reads the preprocessor lines of <file> as a Windows compiler sees them, as
# far as _WIN32 decides: <includes-var> receives the targets of the #include
# lines that are not inside a branch Windows skips ("QtCore/QString",
# "platform/Types.h", ...), <windows-code-var> is TRUE when the file has a
# branch that only Windows compiles (#ifdef _WIN32, the #else of an
# #ifndef _WIN32, or a more complex condition on _WIN32).
#
# Conditions on anything else count as taken: both of their branches are read.
#
# PC_WINDOWS_MACROS, if set, is a regex of further macros that mean Windows
# as _WIN32 does (Q_OS_WIN for code that uses Qt).
function(pc_windows_view file includes_var windows_code_var)
  set(win "_WIN32")
  if(PC_WINDOWS_MACROS)
    set(win "(_WIN32|${PC_WINDOWS_MACROS})")
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|else|endif|include)([ \t<\"(!]|$)")
  set(includes "")
  set(windows_code FALSE)
  # One entry per open #if: its state on Windows, one of
  #   ON   this branch is compiled on Windows, later ones are not
  #   OFF  this branch is skipped on Windows, a later one may be compiled
  #   DONE a branch was compiled, this and later ones are skipped
  #   ANY  not decided by _WIN32
  set(stack "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*" "" line "${line}")
    string(REGEX REPLACE "[ \t]*//.*$" "" line "${line}")
    if(line MATCHES "^(ifdef[ \t]+${win}|if[ \t]+defined[ \t]*\\(?[ \t]*${win}[ \t]*\\)?|if[ \t]+${win})[ \t]*$")
      list(APPEND stack ON)
      set(windows_code TRUE)
    elseif(line MATCHES "^(ifndef[ \t]+${win}|if[ \t]*![ \t]*defined[ \t]*\\(?[ \t]*${win}[ \t]*\\)?|if[ \t]*![ \t]*${win})[ \t]*$")
      list(APPEND stack OFF)
    elseif(line MATCHES "^if")
      if(line MATCHES "${win}")
        set(windows_code TRUE)
      endif()
      list(APPEND stack ANY)
    elseif(line MATCHES "^(elif|else|endif)" AND NOT stack)
      continue() # unbalanced; the compiler will say so
    elseif(line MATCHES "^elif")
      list(POP_BACK stack state)
      if(state STREQUAL "ON" OR state STREQUAL "DONE")
        list(APPEND stack DONE)
      else()
        list(APPEND stack ANY)
      endif()
    elseif(line MATCHES "^else")
      list(POP_BACK stack state)
      if(state STREQUAL "ON" OR state STREQUAL "DONE")
        list(APPEND stack DONE)
      elseif(state STREQUAL "OFF")
        list(APPEND stack ON)
        set(windows_code TRUE)
      else()
        list(APPEND stack ANY)
      endif()
    elseif(line MATCHES "^endif")
      list(POP_BACK stack)
    elseif(line MATCHES "^include[ \t]*[<\"]([^>\"]+)[>\"]")
      if(NOT "OFF" IN_LIST stack AND NOT "DONE" IN_LIST stack)
        list(APPEND includes "${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  set(${includes_var} "${includes}" PARENT_SCOPE)
  set(${windows_code_var} ${windows_code} PARENT_SCOPE)
endfunction()

# pc_windows_only_files(<root> <files-var>)
#
# The project's files (below <root>) with code that only Windows compiles: a
# *_win32.cpp/.h, or a file with a branch on _WIN32 (or PC_WINDOWS_MACROS)
# that only Windows takes. The project's source folders are those with a
# CMakeLists.txt (build folders have none); the Windows build's own harness,
# windows/, is not counted.
function(pc_windows_only_files root files_var)
  file(GLOB folders RELATIVE "${root}" "${root}/*/CMakeLists.txt")
  list(TRANSFORM folders REPLACE "/CMakeLists.txt$" "")
  list(REMOVE_ITEM folders windows)
  set(windows_only_files "")
  foreach(folder IN LISTS folders)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/${folder}/*.cpp" "${root}/${folder}/*.h")
    foreach(f IN LISTS found)
      set(windows_only FALSE)
      if(f MATCHES "_win32\\.(cpp|h)$")
        set(windows_only TRUE)
      else()
        pc_windows_view("${root}/${f}" includes windows_only)
      endif()
      if(windows_only)
        list(APPEND windows_only_files "${f}")
      endif()
    endforeach()
  endforeach()
  set(${files_var} "${windows_only_files}" PARENT_SCOPE)
endfunction()
