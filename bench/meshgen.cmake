# The mesh generator's cost (building each mesh, writing its OBJ text) and the
# cost of reading the generated meshes back through the program's loader,
# which the scenes pay at set-up.
add_executable(meshgen_bench ${CMAKE_CURRENT_LIST_DIR}/meshgen_bench.cpp)
target_link_libraries(meshgen_bench PRIVATE meshgen_lib orvalith_core benchmark::benchmark)
target_compile_definitions(meshgen_bench PRIVATE ORVALITH_RUN_DIR="${ORVALITH_RUN_DIR}")
