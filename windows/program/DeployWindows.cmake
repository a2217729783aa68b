# Makes a folder that runs on Windows without anything installed: the
# program, the DLLs it imports (Qt's and the C++ runtime's) and the Qt plugins
# it loads (the platform plugin, the style), with the DLLs those import in turn.
# There is no windeployqt for a cross build: this walks the import tables with
# objdump. A DLL found in none of the search folders is the system's.
#
#   cmake -DEXE=<piececount.exe> -DDEST=<folder> -DQT=<Qt for Windows>
#         -DSEARCH=<folders with DLLs, :-separated> -DOBJDUMP=<objdump>
#         [-DSTRIP=<strip>] [-DNOTICES=<name>=<file>:...] -P DeployWindows.cmake
#
# NOTICES are the licence texts of what is shipped, copied into licenses/.
cmake_minimum_required(VERSION 3.25)
foreach(var EXE DEST QT SEARCH OBJDUMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DeployWindows.cmake needs -D${var}=...")
  endif()
endforeach()

string(REPLACE ":" ";" SEARCH "${SEARCH}")

# The plugins, each in the folder below the program that Qt looks in.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)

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

file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
set(copied "")
set(system "")
set(queue "${EXE}")
file(COPY "${EXE}" DESTINATION "${DEST}")
foreach(plugin IN LISTS plugins)
  set(source "${QT}/plugins/${plugin}")
  if(NOT EXISTS "${source}")
    if(plugin MATCHES "^platforms/")
      message(FATAL_ERROR "The platform plugin ${source} is missing")
    endif()
    continue()
  endif()
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(COPY "${source}" DESTINATION "${DEST}/${folder}")
  list(APPEND queue "${source}")
endforeach()

# Breadth first through the imports; every DLL once.
while(queue)
  list(POP_FRONT queue file)
  pc_imports("${file}" names)
  foreach(name IN LISTS names)
    if(name IN_LIST copied OR name IN_LIST system)
      continue()
    endif()
    set(found "")
    foreach(dir IN LISTS SEARCH)
      file(GLOB candidates "${dir}/*.dll" "${dir}/*.DLL")
      foreach(candidate IN LISTS candidates)
        get_filename_component(base "${candidate}" NAME)
        string(TOLOWER "${base}" base)
        if(base STREQUAL name)
          set(found "${candidate}")
          break()
        endif()
      endforeach()
      if(found)
        break()
      endif()
    endforeach()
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
