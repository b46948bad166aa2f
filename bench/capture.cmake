# Video capture against drawing alone: orvalith-capture's video path (read-
# back, frame queue, ffmpeg) on the same frames of every scene, with the real
# shaders and media. A plain program: it prints one table of both rates.
add_executable(capture_bench ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(capture_bench PRIVATE orvalith_capture)
target_compile_definitions(capture_bench PRIVATE ORVALITH_RUN_DIR="${ORVALITH_RUN_DIR}")
