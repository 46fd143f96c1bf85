# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DCLANGXX=... -P RunFuzz.cmake
# One clang build with NIRP_FUZZ for every fuzz target, then the run test of each, side by side.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
foreach(step
        "${CMAKE_COMMAND};-S;${SOURCE_DIR};-B;${BUILD_DIR};-G;Ninja;-DCMAKE_BUILD_TYPE=RelWithDebInfo;-DCMAKE_CXX_COMPILER=${CLANGXX};-DNIRP_FUZZ=ON;-DNIRP_BUILD_BENCH=OFF"
        "${CMAKE_COMMAND};--build;${BUILD_DIR};--target;nirp_fuzz_all")
    execute_process(COMMAND ${step} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "fuzz step failed (${rc}): ${step}")
    endif()
endforeach()

file(READ ${BUILD_DIR}/fuzz_targets.txt targets)
if(NOT targets)
    message(FATAL_ERROR "no fuzz target found in the NIRP_FUZZ build")
endif()
# Each target must have its run test, or it would be built and never run.
foreach(t IN LISTS targets)
    execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -N -R "^${t}_run$"
        OUTPUT_VARIABLE listed RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0 OR NOT listed MATCHES "Total Tests: [1-9]")
        message(FATAL_ERROR "fuzz target ${t} has no test named ${t}_run")
    endif()
endforeach()
list(JOIN targets "|" alternatives)
message(STATUS "bounded fuzz runs: ${targets}")
execute_process(
    COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${BUILD_DIR} -R "^(${alternatives})_run$" -j ${cores}
        --output-on-failure --no-tests=error
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "a bounded fuzz run failed (${rc})")
endif()
