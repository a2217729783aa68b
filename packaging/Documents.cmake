# The documents a Debian system keeps beside an installed program: the manual
# page (share/man/man1/piececount.1.gz), and in share/doc/piececount/ the
# machine-readable copyright file, made from LICENSE, and the changelog.
# Compressed as Debian does (gzip -9n: no name, no time stamp), when CMake
# configures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/piececount.1.in ${CMAKE_CURRENT_SOURCE_DIR}/copyright.in
             ${CMAKE_CURRENT_SOURCE_DIR}/changelog ${PROJECT_SOURCE_DIR}/LICENSE)
find_program(PIECECOUNT_GZIP gzip REQUIRED)

function(pc_gzip source target)
  execute_process(COMMAND ${PIECECOUNT_GZIP} -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

# The manual page, for what this build has: the blocks of a part it leaves
# out (".\" {part" to ".\" }part") are dropped, the markers of the others.
set(PIECECOUNT_MAN_MODULE_DIR ${CMAKE_INSTALL_PREFIX}/${PIECECOUNT_MODULE_DIR})
file(READ piececount.1.in _pc_man)
foreach(_part record mqtt)
  set(_begin ".\\\" {${_part}\n")
  set(_end ".\\\" }${_part}\n")
  if((_part STREQUAL "record" AND PIECECOUNT_RECORD) OR (_part STREQUAL "mqtt" AND PIECECOUNT_WITH_MQTT))
    string(REPLACE "${_begin}" "" _pc_man "${_pc_man}")
    string(REPLACE "${_end}" "" _pc_man "${_pc_man}")
    continue()
  endif()
  while(TRUE)
    string(FIND "${_pc_man}" "${_begin}" _from)
    if(_from EQUAL -1)
      break()
    endif()
    string(FIND "${_pc_man}" "${_end}" _to)
    if(_to LESS _from)
      message(FATAL_ERROR "piececount.1.in: \"${_begin}\" without its end")
    endif()
    string(LENGTH "${_end}" _length)
    math(EXPR _to "${_to} + ${_length}")
    string(SUBSTRING "${_pc_man}" 0 ${_from} _head)
    string(SUBSTRING "${_pc_man}" ${_to} -1 _tail)
    set(_pc_man "${_head}${_tail}")
  endwhile()
endforeach()
file(CONFIGURE OUTPUT piececount.1 CONTENT "${_pc_man}" @ONLY)
pc_gzip(${CMAKE_CURRENT_BINARY_DIR}/piececount.1 ${CMAKE_CURRENT_BINARY_DIR}/piececount.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/piececount.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file: the licence's copyright line and, as the format asks,
# its text indented by a blank, with " ." for an empty line.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _pc_copyright REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" PIECECOUNT_COPYRIGHT "${_pc_copyright}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _pc_license)
string(REGEX REPLACE "^.*\nCopyright \\(c\\) [^\n]*\n\n" "" _pc_license "${_pc_license}")
string(STRIP "${_pc_license}" _pc_license)
string(REPLACE "\n\n" "\n.\n" _pc_license "${_pc_license}")
string(REPLACE "\n" "\n " PIECECOUNT_LICENSE_TEXT " ${_pc_license}")
configure_file(copyright.in copyright @ONLY)

pc_gzip(${CMAKE_CURRENT_SOURCE_DIR}/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/piececount)
