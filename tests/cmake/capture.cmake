# Tests of orvalith-capture: its GL-free parts (unit), and the tool itself run
# end to end in a stand-in run directory, plus its window and state handling
# in process (gl). The stand-in shaders and meshes are in tests/capture/fixtures.
set(CAPTURE_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/../capture)
get_filename_component(CAPTURE_TEST_DIR ${CAPTURE_TEST_DIR} ABSOLUTE)

file(GLOB CAPTURE_UNIT_SOURCES CONFIGURE_DEPENDS ${CAPTURE_TEST_DIR}/unit/*.cpp)
add_executable(capture_unit_tests ${CAPTURE_UNIT_SOURCES})
target_link_libraries(capture_unit_tests PRIVATE orvalith_capture GTest::gtest GTest::gtest_main)
target_include_directories(capture_unit_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(capture_unit_tests PRIVATE ${ORVALITH_TEST_DEFINITIONS})
gtest_discover_tests(capture_unit_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS unit)

file(GLOB CAPTURE_GL_SOURCES CONFIGURE_DEPENDS ${CAPTURE_TEST_DIR}/gl/*.cpp)
add_executable(capture_gl_tests ${CAPTURE_GL_SOURCES})
target_link_libraries(capture_gl_tests PRIVATE orvalith_capture GTest::gtest GTest::gtest_main)
target_include_directories(capture_gl_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(capture_gl_tests PRIVATE ${ORVALITH_TEST_DEFINITIONS}
  CAPTURE_FIXTURES_DIR="${CAPTURE_TEST_DIR}/fixtures"
  CAPTURE_TOOL="$<TARGET_FILE:orvalith-capture>")
add_dependencies(capture_gl_tests orvalith-capture)
gtest_discover_tests(capture_gl_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS gl TIMEOUT 300)

# On the real run directory: needs the generated media/ (label media).
add_executable(capture_media_tests ${CAPTURE_TEST_DIR}/media/capture_media_test.cpp
  ${CAPTURE_TEST_DIR}/gl/capture_fixture.cpp)
target_link_libraries(capture_media_tests PRIVATE GTest::gtest GTest::gtest_main)
target_include_directories(capture_media_tests PRIVATE ${CAPTURE_TEST_DIR}/gl)
target_include_directories(capture_media_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(capture_media_tests PRIVATE ${ORVALITH_TEST_DEFINITIONS}
  CAPTURE_FIXTURES_DIR="${CAPTURE_TEST_DIR}/fixtures"
  CAPTURE_TOOL="$<TARGET_FILE:orvalith-capture>")
add_dependencies(capture_media_tests orvalith-capture media)
gtest_discover_tests(capture_media_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS media TIMEOUT 900)
