# Tests of the texture generator: texgen_tests checks its building blocks and
# that two runs write the same bytes; texgen_media_tests checks the PNGs that
# the build wrote into media/.
set(TEXGEN_TEST_DEFINITIONS ${ORVALITH_TEST_DEFINITIONS}
  TEXGEN_EXE="$<TARGET_FILE:texgen>"
  TEXGEN_FONT="${ORVALITH_TITLE_FONT}")

add_executable(texgen_tests ${CMAKE_CURRENT_SOURCE_DIR}/texgen/texgen_test.cpp)
target_link_libraries(texgen_tests PRIVATE texgen_lib GTest::gtest GTest::gtest_main)
target_compile_definitions(texgen_tests PRIVATE ${TEXGEN_TEST_DEFINITIONS})
add_dependencies(texgen_tests texgen)
gtest_discover_tests(texgen_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS unit)

add_executable(texgen_media_tests ${CMAKE_CURRENT_SOURCE_DIR}/texgen/texgen_media_test.cpp)
target_link_libraries(texgen_media_tests PRIVATE texgen_lib GTest::gtest GTest::gtest_main)
target_include_directories(texgen_media_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(texgen_media_tests PRIVATE ${TEXGEN_TEST_DEFINITIONS})
gtest_discover_tests(texgen_media_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS media)
