# Makes a folder that runs on Windows without anything installed: the
# program, the DLLs it imports (Qt's and the C++ runtime's) and the Qt plugins
# it loads (the platform plugin, the style), with the DLLs those import in turn.
# There is no windeployqt for a cross build: this walks the import tables with
# objdump. A DLL found in none of the search folders is the system's.
#
#   cmake -DEXE=<piececount.exe> -DDEST=<folder> [-DFRESH=ON] -DQT=<Qt for Windows>
#         -DSEARCH=<folders with DLLs, :-separated> -DOBJDUMP=<objdump>
#         [-DMODULES=<file>:...] [-DPLUGINS=<folder/name.dll>:...] [-DLIBRARIES=<name.dll>:...]
#         [-DSTRIP=<strip>] [-DNOTICES=<name>=<file>:...] -P DeployWindows.cmake
#
# FRESH empties the folder first. The program is copied unless it is there.
# What the program opens by name at run time is not in any import table, so it
# is listed: MODULES are the program's own libraries that it loads when needed
# (the record's module), copied beside it unless there; PLUGINS are further Qt
# plugins (the SQL driver); LIBRARIES are DLLs from the search folders that the
# program or a plugin opens (SQLite's, libmosquitto's, OpenSSL's). Each must
# exist, and what each imports is deployed too.
# NOTICES are the licence texts of what is shipped, copied into licenses/.
cmake_minimum_required(VERSION 3.25)
foreach(var EXE DEST QT SEARCH OBJDUMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DeployWindows.cmake needs -D${var}=...")
  endif()
endforeach()

foreach(var SEARCH MODULES PLUGINS LIBRARIES)
  string(REPLACE ":" ";" ${var} "${${var}}")
endforeach()

# The plugins, each in the folder below the program that Qt looks in.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)

# The DLL of that name (any case) in the search folders, or "".
function(pc_find_dll name out)
  foreach(dir IN LISTS SEARCH)
    file(GLOB candidates "${dir}/*.dll" "${dir}/*.DLL")
    foreach(candidate IN LISTS candidates)
      get_filename_component(base "${candidate}" NAME)
      string(TOLOWER "${base}" base)
      if(base STREQUAL name)
        set(${out} "${candidate}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# The DLL names a PE file imports, in lower case.
function(pc_imports file out)
  execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" name)
    list(APPEND names "${name}")
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

if(FRESH)
  file(REMOVE_RECURSE "${DEST}")
endif()
file(MAKE_DIRECTORY "${DEST}")
set(copied "")
set(system "")
set(queue "${EXE}")
get_filename_component(exe_name "${EXE}" NAME)
if(NOT EXISTS "${DEST}/${exe_name}" OR NOT "${EXE}" STREQUAL "${DEST}/${exe_name}")
  file(COPY "${EXE}" DESTINATION "${DEST}")
endif()
foreach(module IN LISTS MODULES)
  get_filename_component(module_name "${module}" NAME)
  if(NOT EXISTS "${module}")
    message(FATAL_ERROR "The program's module ${module} is missing")
  endif()
  if(NOT "${module}" STREQUAL "${DEST}/${module_name}")
    file(COPY "${module}" DESTINATION "${DEST}")
  endif()
  list(APPEND queue "${module}")
endforeach()
foreach(plugin IN LISTS plugins PLUGINS)
  set(source "${QT}/plugins/${plugin}")
  if(NOT EXISTS "${source}")
    if(plugin MATCHES "^platforms/" OR plugin IN_LIST PLUGINS)
      message(FATAL_ERROR "The plugin ${source} is missing")
    endif()
    continue()
  endif()
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(COPY "${source}" DESTINATION "${DEST}/${folder}")
  list(APPEND queue "${source}")
endforeach()
foreach(library IN LISTS LIBRARIES)
  string(TOLOWER "${library}" name)
  pc_find_dll("${name}" found)
  if(NOT found)
    message(FATAL_ERROR "${library} is in none of ${SEARCH}")
  endif()
  if(NOT name IN_LIST copied)
    file(COPY "${found}" DESTINATION "${DEST}")
    list(APPEND copied "${name}")
    list(APPEND queue "${found}")
  endif()
endforeach()

# Breadth first through the imports; every DLL once.
while(queue)
  list(POP_FRONT queue file)
  pc_imports("${file}" names)
  foreach(name IN LISTS names)
    if(name IN_LIST copied OR name IN_LIST system)
      continue()
    endif()
    pc_find_dll("${name}" found)
    if(found)
      file(COPY "${found}" DESTINATION "${DEST}")
      list(APPEND copied "${name}")
      list(APPEND queue "${found}")
    else()
      list(APPEND system "${name}")
    endif()
  endforeach()
endwhile()

if(NOTICES)
  string(REPLACE ":" ";" NOTICES "${NOTICES}")
  foreach(notice IN LISTS NOTICES)
    string(REGEX MATCH "^([^=]+)=(.+)$" ok "${notice}")
    if(NOT ok OR NOT EXISTS "${CMAKE_MATCH_2}")
      message(FATAL_ERROR "Licence text missing: ${notice}")
    endif()
    configure_file("${CMAKE_MATCH_2}" "${DEST}/licenses/${CMAKE_MATCH_1}" COPYONLY)
  endforeach()
endif()

# Debug information off the shipped copies; the build keeps it.
if(STRIP)
  file(GLOB_RECURSE binaries "${DEST}/*.exe" "${DEST}/*.dll")
  foreach(binary IN LISTS binaries)
    execute_process(COMMAND "${STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${STRIP} failed on ${binary}")
    endif()
  endforeach()
endif()

list(SORT copied)
list(SORT system)
list(JOIN copied " " copied_text)
list(JOIN system " " system_text)
message(STATUS "Deployed to ${DEST}: ${copied_text}; from the system: ${system_text}")
