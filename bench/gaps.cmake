# Silence added at the joins of a three-clip announcement, and the CPU spent waiting; run by hand.
qt_add_executable(bench_gaps ${CMAKE_CURRENT_LIST_DIR}/bench_gaps.cpp)
target_link_libraries(bench_gaps PRIVATE nirp_voice)
