# nirp_configure_launcher(<output> <voices> <clock>)
#
# Writes an executable nirp-launch to <output>. <voices> and <clock> are the
# paths the launcher tries first for nirp-voices and nirp (generator expressions
# allowed); leave them empty for a launcher that looks beside itself, then on PATH.
# In a multi-config build <output> must contain $<CONFIG> when the paths do.
function(nirp_configure_launcher output voices clock)
    set(NIRP_LAUNCH_VOICES "${voices}")
    set(NIRP_LAUNCH_CLOCK "${clock}")
    string(MAKE_C_IDENTIFIER "${output}" stem)
    set(staged "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/nirp-launch/${stem}.in")
    configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nirp-launch.in" "${staged}" @ONLY)
    file(GENERATE OUTPUT "${output}" INPUT "${staged}"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()
