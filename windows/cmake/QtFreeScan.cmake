# Decides which sources of the project build for Windows without Qt, by
# following their #include lines through the project's own headers and the
# sources that implement those headers.
#
# Branches that Windows skips (#ifndef _WIN32 ...) are not followed.

include(${CMAKE_CURRENT_LIST_DIR}/WindowsBranches.cmake)

# System headers that exist on POSIX systems only (Windows' C runtime has a
# fcntl.h of its own, with the _O_ modes of _open and _setmode).
set(PC_POSIX_ONLY_HEADERS
    unistd.h termios.h pty.h poll.h dlfcn.h pwd.h grp.h glob.h
    syslog.h langinfo.h nl_types.h spawn.h
    "sys/.*" "linux/.*" "arpa/.*" "netinet/.*")
list(JOIN PC_POSIX_ONLY_HEADERS "|" _pc_posix_regex)
set(_pc_posix_regex "^(${_pc_posix_regex})$")

set_property(GLOBAL PROPERTY PC_SCANNED_FILES "")

# pc_posix_include(<file> <out-var>): the first POSIX-only system header that
# <file> includes outside the branches Windows skips, or "" if none.
function(pc_posix_include file out)
  pc_windows_view("${file}" includes windows_code)
  set(found "")
  foreach(inc IN LISTS includes)
    if(inc MATCHES "${_pc_posix_regex}")
      set(found "${inc}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_pc_resolve_include from inc out)
  get_filename_component(dir "${from}" DIRECTORY)
  set(path "")
  foreach(base "${dir}" "${PC_ROOT}")
    if(EXISTS "${base}/${inc}" AND NOT IS_DIRECTORY "${base}/${inc}")
      get_filename_component(path "${base}/${inc}" REALPATH)
      break()
    endif()
  endforeach()
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# pc_compile_scan(<file> <reason-var> <headers-var>): <reason-var> becomes ""
# when <file> and everything it includes compile without Qt and POSIX, else
# the reason it does not ("platform/Foo.h: uses Qt (QtCore/QString)").
# <headers-var> receives the project headers it includes, directly or not.
function(pc_compile_scan file reason_var headers_var)
  get_property(known GLOBAL PROPERTY "PC_REASON:${file}" SET)
  if(NOT known)
    # Provisional entry: an include cycle ends here.
    set_property(GLOBAL PROPERTY "PC_REASON:${file}" "")
    set_property(GLOBAL PROPERTY "PC_HEADERS:${file}" "")
    set_property(GLOBAL APPEND PROPERTY PC_SCANNED_FILES "${file}")
    file(RELATIVE_PATH rel "${PC_ROOT}" "${file}")
    set(reason "")
    set(headers "")
    if(file MATCHES "_posix\\.(cpp|h)$")
      set(reason "${rel}: POSIX backend")
    endif()
    pc_windows_view("${file}" includes windows_code)
    foreach(inc IN LISTS includes)
      if(inc MATCHES "^Q")
        set(sub "${rel}: uses Qt (${inc})")
      elseif(inc MATCHES "${_pc_posix_regex}")
        set(sub "${rel}: uses POSIX (${inc})")
      else()
        _pc_resolve_include("${file}" "${inc}" path)
        if(NOT path)
          continue()
        endif()
        pc_compile_scan("${path}" sub sub_headers)
        list(APPEND headers "${path}" ${sub_headers})
      endif()
      if(sub AND NOT reason)
        set(reason "${sub}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES headers)
    set_property(GLOBAL PROPERTY "PC_REASON:${file}" "${reason}")
    set_property(GLOBAL PROPERTY "PC_HEADERS:${file}" "${headers}")
  endif()
  get_property(reason GLOBAL PROPERTY "PC_REASON:${file}")
  get_property(headers GLOBAL PROPERTY "PC_HEADERS:${file}")
  set(${reason_var} "${reason}" PARENT_SCOPE)
  set(${headers_var} "${headers}" PARENT_SCOPE)
endfunction()

# The sources that implement a project header: Foo.cpp and Foo_win32.cpp next
# to Foo.h.
function(pc_implementations header out)
  get_filename_component(dir "${header}" DIRECTORY)
  get_filename_component(stem "${header}" NAME_WLE)
  set(impl "")
  foreach(candidate "${dir}/${stem}.cpp" "${dir}/${stem}_win32.cpp")
    if(EXISTS "${candidate}")
      list(APPEND impl "${candidate}")
    endif()
  endforeach()
  set(${out} "${impl}" PARENT_SCOPE)
endfunction()

# pc_windows_buildable(<out-var> <reasons-var> <sources>...): the sources that
# compile without Qt and POSIX and whose included headers are implemented by
# such sources only, so that they also link. <reasons-var> gets one
# "file -> reason" entry per source left out.
function(pc_windows_buildable out reasons_var)
  set(ok "")
  set(reasons "")
  set(all ${ARGN})
  foreach(src IN LISTS all)
    pc_compile_scan("${src}" reason headers)
    if(reason)
      file(RELATIVE_PATH rel "${PC_ROOT}" "${src}")
      list(APPEND reasons "${rel} -> ${reason}")
    else()
      list(APPEND ok "${src}")
    endif()
  endforeach()
  # A source whose headers are implemented by a source left out would not
  # link; leave it out too, until nothing changes.
  set(changed TRUE)
  while(changed)
    set(changed FALSE)
    foreach(src IN LISTS ok)
      get_property(headers GLOBAL PROPERTY "PC_HEADERS:${src}")
      foreach(h IN LISTS headers)
        pc_implementations("${h}" impls)
        foreach(impl IN LISTS impls)
          if(NOT impl IN_LIST ok)
            pc_compile_scan("${impl}" impl_reason impl_headers)
            file(RELATIVE_PATH rel "${PC_ROOT}" "${src}")
            file(RELATIVE_PATH hrel "${PC_ROOT}" "${h}")
            if(NOT impl_reason)
              file(RELATIVE_PATH irel "${PC_ROOT}" "${impl}")
              set(impl_reason "${irel} left out")
            endif()
            list(APPEND reasons "${rel} -> ${hrel} needs ${impl_reason}")
            list(REMOVE_ITEM ok "${src}")
            set(changed TRUE)
            break()
          endif()
        endforeach()
        if(NOT src IN_LIST ok)
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} "${ok}" PARENT_SCOPE)
  set(${reasons_var} "${reasons}" PARENT_SCOPE)
endfunction()
