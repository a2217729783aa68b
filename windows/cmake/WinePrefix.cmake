# pc_add_wine_prefix_target([ALL])
#
# The target pc_wineprefix makes the Wine prefix PC_WINEPREFIX once, before
# the first test program runs: Wine builds a fresh prefix in some seconds, and
# test programs started side by side must not race to make it. Nothing
# without PC_WINEPREFIX.
function(pc_add_wine_prefix_target)
  if(NOT PC_WINEPREFIX)
    return()
  endif()
  add_custom_command(OUTPUT "${PC_WINEPREFIX}/system.reg"
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    # The server keeps the registry in memory and stays on after the last
    # program; ending it writes the registry files (system.reg, ...).
    COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${PC_WINEPREFIX} ${PC_WINESERVER} -k
    COMMENT "Making the Wine prefix ${PC_WINEPREFIX}"
    VERBATIM)
  add_custom_target(pc_wineprefix ${ARGN} DEPENDS "${PC_WINEPREFIX}/system.reg")
endfunction()
