qt_add_executable(bench_idle bench_idle.cpp)
target_link_libraries(bench_idle PRIVATE nirp_shell)
