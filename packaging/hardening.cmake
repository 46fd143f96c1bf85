# Debian's hardening flags (stack protector, fortified libc calls, read-only relocations bound at start-up),
# taken from dpkg-buildflags so that the build matches what a Debian package build would use. The build type
# keeps choosing optimisation and debug information. Sanitizer builds go without: they bring their own checks,
# and fortified calls would hide faults from them.
option(NIRP_HARDENING "Build with Debian's hardening flags (needs dpkg-buildflags from dpkg-dev)" ON)
if(NIRP_HARDENING AND NOT NIRP_SANITIZE)
    find_program(NIRP_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NIRP_DPKG_BUILDFLAGS)
        set(nirp_hardening_env DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-O2)
        foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(COMMAND ${CMAKE_COMMAND} -E env ${nirp_hardening_env} ${NIRP_DPKG_BUILDFLAGS} --get ${kind}
                OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
            endif()
            separate_arguments(flags UNIX_COMMAND "${flags}")
            foreach(flag IN LISTS flags)
                if(flag MATCHES "^-O|^-g$|^-ffile-prefix-map=")
                    continue()
                elseif(kind STREQUAL "LDFLAGS")
                    add_link_options(${flag})
                elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
                    # Fortified calls need an optimising build; a Debug build would only warn.
                    add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
                else()
                    add_compile_options(${flag})
                endif()
            endforeach()
        endforeach()
        message(STATUS "Hardening flags from ${NIRP_DPKG_BUILDFLAGS}")
    else()
        message(STATUS "dpkg-buildflags not found (Debian package dpkg-dev): building without hardening flags")
    endif()
endif()
