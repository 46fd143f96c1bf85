# nirp_configure_launcher(<output> <voices> <clock> <say>)
#
# Writes the executable launcher script to <output>. <voices> is the path the
# launcher tries first for nirp-voices (empty: look beside the launcher, then on
# PATH). <clock> and <say> are the paths of the clock program and of nirp-say,
# absolute or relative to the launcher's own folder. Generator expressions are
# allowed; in a multi-config build <output> must contain $<CONFIG> when the paths do.
function(nirp_configure_launcher output voices clock say)
    set(NIRP_LAUNCH_VOICES "${voices}")
    set(NIRP_LAUNCH_CLOCK "${clock}")
    set(NIRP_LAUNCH_SAY "${say}")
    string(MAKE_C_IDENTIFIER "${output}" stem)
    set(staged "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/nirp-launch/${stem}.in")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nirp-launch.in" "${staged}" @ONLY)
    file(GENERATE OUTPUT "${output}" INPUT "${staged}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# The clock program and nirp-say as the installed launcher finds them: relative to
# the bin folder, so that the package works under any prefix.
function(nirp_installed_program_paths clock_var say_var)
    set(libexec "${CMAKE_INSTALL_LIBEXECDIR}/nirp")
    if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${libexec}")
        set(${clock_var} "${CMAKE_INSTALL_FULL_LIBEXECDIR}/nirp/nirp" PARENT_SCOPE)
        set(${say_var} "${CMAKE_INSTALL_FULL_LIBEXECDIR}/nirp/nirp-say" PARENT_SCOPE)
        return()
    endif()
    file(RELATIVE_PATH rel "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${libexec}")
    set(${clock_var} "${rel}/nirp" PARENT_SCOPE)
    set(${say_var} "${rel}/nirp-say" PARENT_SCOPE)
endfunction()
