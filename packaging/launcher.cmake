# nirp_configure_launcher(<output> <voices> <clock> <say> <prepare>)
#
# Writes the executable launcher script to <output>. <voices> is the path the
# launcher tries first for nirp-voices (empty: look beside the launcher, then on
# PATH). <clock>, <say> and <prepare> are the paths of the clock program, of
# nirp-say and of nirp-prepare, absolute or relative to the launcher's own
# folder. Generator expressions are allowed; in a multi-config build <output>
# must contain $<CONFIG> when the paths do.
function(nirp_configure_launcher output voices clock say prepare)
    set(NIRP_LAUNCH_VOICES "${voices}")
    set(NIRP_LAUNCH_CLOCK "${clock}")
    set(NIRP_LAUNCH_SAY "${say}")
    set(NIRP_LAUNCH_PREPARE "${prepare}")
    string(MAKE_C_IDENTIFIER "${output}" stem)
    set(staged "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/nirp-launch/${stem}.in")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nirp-launch.in" "${staged}" @ONLY)
    file(GENERATE OUTPUT "${output}" INPUT "${staged}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# The clock program, nirp-say and nirp-prepare as the installed launcher finds
# them: relative to the bin folder, so that the package works under any prefix.
function(nirp_installed_program_paths clock_var say_var prepare_var)
    set(libexec "${CMAKE_INSTALL_LIBEXECDIR}/nirp")
    if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${libexec}")
        set(rel "${CMAKE_INSTALL_FULL_LIBEXECDIR}/nirp")
    else()
        file(RELATIVE_PATH rel "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${libexec}")
    endif()
    set(${clock_var} "${rel}/nirp" PARENT_SCOPE)
    set(${say_var} "${rel}/nirp-say" PARENT_SCOPE)
    set(${prepare_var} "${rel}/nirp-prepare" PARENT_SCOPE)
endfunction()
