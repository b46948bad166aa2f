# Frame time of every scene on the driver at hand (Mesa's software renderer in
# CI) at 640x360, with the real shaders, media and post passes.
add_executable(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE orvalith_core benchmark::benchmark)
target_compile_definitions(frame_bench PRIVATE ORVALITH_RUN_DIR="${ORVALITH_RUN_DIR}")
