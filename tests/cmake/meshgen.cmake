# Tests of the mesh generator: meshgen_tests checks its geometry in memory
# (triangulation, solids, the gear train's layout and meshing, the OBJ text)
# and that two runs write the same bytes; meshgen_media_tests loads the OBJ
# files the build wrote into media/ through the program's own loader.
set(MESHGEN_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/../meshgen)
get_filename_component(MESHGEN_TEST_DIR ${MESHGEN_TEST_DIR} ABSOLUTE)
set(MESHGEN_TEST_DEFINITIONS ${ORVALITH_TEST_DEFINITIONS} MESHGEN_EXE="$<TARGET_FILE:meshgen>")

add_executable(meshgen_tests ${MESHGEN_TEST_DIR}/meshgen_test.cpp ${MESHGEN_TEST_DIR}/train_test.cpp)
target_link_libraries(meshgen_tests PRIVATE meshgen_lib GTest::gtest GTest::gtest_main)
target_compile_definitions(meshgen_tests PRIVATE ${MESHGEN_TEST_DEFINITIONS})
add_dependencies(meshgen_tests meshgen)
gtest_discover_tests(meshgen_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS unit)

if(ORVALITH_MEDIA)
  add_executable(meshgen_media_tests ${MESHGEN_TEST_DIR}/meshgen_media_test.cpp)
  target_link_libraries(meshgen_media_tests PRIVATE orvalith_core meshgen_lib GTest::gtest GTest::gtest_main)
  target_compile_definitions(meshgen_media_tests PRIVATE ${MESHGEN_TEST_DEFINITIONS})
  add_dependencies(meshgen_media_tests media_meshes)
  gtest_discover_tests(meshgen_media_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS media)
endif()
