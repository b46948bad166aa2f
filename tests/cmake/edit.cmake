# Tests of orvalith-edit: its GL-free parts (unit), and the editor itself run
# under X with real key events (xdotool), its status line read back, its
# frames compared with the capture tool's stills, its shader files edited on
# disk and its music recorded by SDL's disk audio driver. None needs the
# generated media: the scenes used read shaders only, and the music test
# brings its own soundtrack.
set(EDIT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/../edit)
get_filename_component(EDIT_TEST_DIR ${EDIT_TEST_DIR} ABSOLUTE)

file(GLOB EDIT_UNIT_SOURCES CONFIGURE_DEPENDS ${EDIT_TEST_DIR}/unit/*.cpp)
add_executable(edit_unit_tests ${EDIT_UNIT_SOURCES})
target_link_libraries(edit_unit_tests PRIVATE orvalith_edit GTest::gtest GTest::gtest_main)
gtest_discover_tests(edit_unit_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS unit)

# The stage in process, on the capture tests' stand-in run directory.
file(GLOB EDIT_GL_SOURCES CONFIGURE_DEPENDS ${EDIT_TEST_DIR}/gl/*.cpp)
add_executable(edit_gl_tests ${EDIT_GL_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/../capture/gl/capture_fixture.cpp)
target_include_directories(edit_gl_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../capture/gl)
target_include_directories(edit_gl_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_link_libraries(edit_gl_tests PRIVATE orvalith_edit GTest::gtest GTest::gtest_main)
target_compile_definitions(edit_gl_tests PRIVATE
  CAPTURE_FIXTURES_DIR="${CMAKE_CURRENT_LIST_DIR}/../capture/fixtures"
  CAPTURE_TOOL="$<TARGET_FILE:orvalith-capture>")
gtest_discover_tests(edit_gl_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS gl)

# Writes a soundtrack whose every sample frame says its own number, and reads
# back which numbers a recording played.
add_executable(edit_music_ramp ${EDIT_TEST_DIR}/music_ramp.cpp)

# Keeps the X server from repeating the keys the tests send.
find_package(X11 REQUIRED)
add_executable(edit_autorepeat ${EDIT_TEST_DIR}/autorepeat.cpp)
target_link_libraries(edit_autorepeat PRIVATE X11::X11)

set(EDIT_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
set(EDIT_TOOLS $<TARGET_FILE:orvalith-edit> $<TARGET_FILE:orvalith-capture> ${ORVALITH_RUN_DIR}
  ${CMAKE_SOURCE_DIR}/shaders $<TARGET_FILE:edit_music_ramp> $<TARGET_FILE:edit_autorepeat>)

# Keys go to the focused window: these run alone, so that no other test's
# window takes the focus.
foreach(case navigate reload music)
  add_test(NAME edit.${case} COMMAND bash ${EDIT_TEST_DIR}/edit_test.sh ${case} ${EDIT_TOOLS})
  set_tests_properties(edit.${case} PROPERTIES
    LABELS gl RUN_SERIAL TRUE TIMEOUT 300 ENVIRONMENT "${EDIT_ENV}")
endforeach()
add_test(NAME edit.bad_options COMMAND bash ${EDIT_TEST_DIR}/edit_test.sh bad_options ${EDIT_TOOLS})
set_tests_properties(edit.bad_options PROPERTIES LABELS gl TIMEOUT 120 ENVIRONMENT "${EDIT_ENV}")
