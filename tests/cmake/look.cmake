# The look of the show: every shader file passes glslangValidator, and stills
# of every scene (through orvalith-capture, from the run directory) are not
# flat, move, and match their golden images within a driver-noise tolerance.
find_program(GLSLANG_VALIDATOR glslangValidator)
if(NOT GLSLANG_VALIDATOR)
  message(FATAL_ERROR "glslangValidator not found: install Debian's glslang-tools")
endif()
file(GLOB LOOK_SHADERS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/shaders/*.vert ${CMAKE_SOURCE_DIR}/shaders/*.frag
  ${CMAKE_SOURCE_DIR}/shaders/testscenes/*.vert ${CMAKE_SOURCE_DIR}/shaders/testscenes/*.frag)
foreach(shader ${LOOK_SHADERS})
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${shader})
  add_test(NAME glslang.${name} COMMAND ${GLSLANG_VALIDATOR} ${shader})
  set_tests_properties(glslang.${name} PROPERTIES LABELS unit)
endforeach()

add_executable(look_tests ${CMAKE_CURRENT_LIST_DIR}/../look/look_test.cpp)
target_link_libraries(look_tests PRIVATE orvalith_core GTest::gtest GTest::gtest_main)
target_include_directories(look_tests SYSTEM PRIVATE ${STB_INCLUDE_DIR})
target_compile_definitions(look_tests PRIVATE
  ORVALITH_RUN_DIR="${ORVALITH_RUN_DIR}"
  ORVALITH_GOLDEN_DIR="${CMAKE_CURRENT_LIST_DIR}/../look/golden"
  ORVALITH_CAPTURE="$<TARGET_FILE:orvalith-capture>")
gtest_discover_tests(look_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
  PROPERTIES LABELS media TIMEOUT 300)
