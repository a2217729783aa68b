# Run by CPack between the install into the package's staging folder and the
# making of the .deb (CPACK_PRE_BUILD_SCRIPTS). Does for the ELF files what
# Debian's dh_strip and dh_shlibdeps do:
# - strips them, with the sections Debian leaves out (.comment, .note), and
#   shared objects down to what linking needs;
# - finds the packages of the libraries they link with dpkg-shlibdeps and
#   adds them to the Depends named in packaging/CMakeLists.txt.
# CPack's own search would also add ldconfig calls to the package for every
# shared object below /usr/lib, the program's private module included, which
# is not on the loader's path.
find_program(_pc_strip strip REQUIRED)
find_program(_pc_shlibdeps dpkg-shlibdeps REQUIRED)

set(_pc_root "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE _pc_files LIST_DIRECTORIES false "${_pc_root}/*")
set(_pc_elf)
foreach(_file IN LISTS _pc_files)
  if(IS_SYMLINK "${_file}")
    continue()
  endif()
  file(READ "${_file}" _magic LIMIT 4 HEX)
  if(NOT _magic STREQUAL "7f454c46")
    continue()
  endif()
  list(APPEND _pc_elf "${_file}")
  set(_strip_args --remove-section=.comment --remove-section=.note)
  if(_file MATCHES "\\.so(\\.[0-9.]+)?$")
    list(APPEND _strip_args --strip-unneeded)
  endif()
  execute_process(COMMAND ${_pc_strip} ${_strip_args} "${_file}" RESULT_VARIABLE _failed)
  if(_failed)
    message(FATAL_ERROR "strip ${_file} failed")
  endif()
endforeach()

# dpkg-shlibdeps reads debian/control from its working folder.
set(_pc_work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(MAKE_DIRECTORY "${_pc_work}/debian")
file(WRITE "${_pc_work}/debian/control" "")
execute_process(COMMAND ${_pc_shlibdeps} -O ${_pc_elf}
                WORKING_DIRECTORY "${_pc_work}"
                OUTPUT_VARIABLE _pc_found ERROR_VARIABLE _pc_error RESULT_VARIABLE _failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(_failed OR NOT _pc_found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${_pc_error}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" _pc_found "${_pc_found}")
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${_pc_found}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_pc_found}")
endif()
