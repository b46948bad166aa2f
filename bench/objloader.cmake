# Mesh loading throughput: our OBJ loader beside Debian's tinyobjloader on the
# same generated file, in the same run.
find_package(tinyobjloader REQUIRED)
add_executable(objloader_bench ${CMAKE_CURRENT_LIST_DIR}/objloader_bench.cpp)
target_link_libraries(objloader_bench PRIVATE orvalith_core benchmark::benchmark
                      tinyobjloader::tinyobjloader)
