# Decoding time of each generated texture with stb_image, as the show's
# texture loader decodes it between scenes (reads the build's media/).
add_executable(texture_decode_bench ${CMAKE_CURRENT_LIST_DIR}/texture_decode_bench.cpp)
target_link_libraries(texture_decode_bench PRIVATE texgen_lib benchmark::benchmark)
target_include_directories(texture_decode_bench SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(texture_decode_bench PRIVATE ORVALITH_MEDIA_DIR="${ORVALITH_MEDIA_DIR}")
