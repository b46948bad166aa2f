# Scene set-up time (factory call to the start of the scene's clock) for every
# scene of the show, with the real shaders and media, on a real context. Run
# from anywhere under a display: it works in the run directory.
add_executable(setup_bench ${CMAKE_CURRENT_LIST_DIR}/setup_bench.cpp)
target_link_libraries(setup_bench PRIVATE orvalith_core benchmark::benchmark)
target_compile_definitions(setup_bench PRIVATE ORVALITH_RUN_DIR="${ORVALITH_RUN_DIR}")
