# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCLANGXX=... -DTARGET=fuzz_... -P RunFuzz.cmake
foreach(step
        "${CMAKE_COMMAND};-S;${SOURCE_DIR};-B;${BUILD_DIR};-G;Ninja;-DCMAKE_BUILD_TYPE=RelWithDebInfo;-DCMAKE_CXX_COMPILER=${CLANGXX};-DNIRP_FUZZ=ON;-DNIRP_BUILD_BENCH=OFF"
        "${CMAKE_COMMAND};--build;${BUILD_DIR};--target;${TARGET}"
        "${CMAKE_CTEST_COMMAND};--test-dir;${BUILD_DIR};-R;^${TARGET}_run$;--output-on-failure")
    execute_process(COMMAND ${step} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "fuzz step failed (${rc}): ${step}")
    endif()
endforeach()
