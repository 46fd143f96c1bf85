# Builds the .deb from the finished build into a scratch folder, checks that it depends on the libraries the
# programs load (SDL2 is opened at run time, so dpkg-shlibdeps cannot see it), and has lintian check it: any
# error or warning fails. Run as: cmake -DCPACK=... -DLINTIAN=... -DDPKG=... -DBUILD_DIR=... -DOUT_DIR=... -DVERSION=...
#   -P Lintian.cmake
file(REMOVE_RECURSE "${OUT_DIR}")
file(MAKE_DIRECTORY "${OUT_DIR}")
execute_process(COMMAND "${CPACK}" -G DEB -B "${OUT_DIR}" --config "${BUILD_DIR}/CPackConfig.cmake"
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
    message(FATAL_ERROR "cpack failed:\n${out}")
endif()
execute_process(COMMAND "${DPKG}" --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(deb "${OUT_DIR}/nirp_${VERSION}_${arch}.deb")
if(NOT EXISTS "${deb}")
    message(FATAL_ERROR "cpack made no ${deb}:\n${out}")
endif()
execute_process(COMMAND "${DPKG}-deb" --field "${deb}" Depends OUTPUT_VARIABLE depends
    OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(package libsdl2-2.0-0 libqt6widgets6 libespeak-ng1 libflite1 libsoxr0 espeak-ng-data libqt6svg6)
    if(NOT depends MATCHES "(^|, )${package}( |,|$)")
        message(FATAL_ERROR "the package does not depend on ${package}: Depends: ${depends}")
    endif()
endforeach()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning --display-level ">=warning" "${deb}"
    RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message(STATUS "lintian ${deb}:\n${report}")
if(failed)
    message(FATAL_ERROR "lintian found errors or warnings:\n${report}${errors}")
endif()
