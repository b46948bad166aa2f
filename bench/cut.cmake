# Frame intervals around every cut of a live run of the show (the stall a
# software driver causes when it builds a scene's machine code at its first
# draw), with the real shaders and media. Run under a display.
add_executable(cut_bench ${CMAKE_CURRENT_LIST_DIR}/cut_bench.cpp)
target_link_libraries(cut_bench PRIVATE orvalith_core)
target_compile_definitions(cut_bench PRIVATE ORVALITH_RUN_DIR="${ORVALITH_RUN_DIR}")
