# Tests of the soundtrack: the synthesizer's parts and small renders (label
# unit), the rendered media/orvalith.wav (label media), and a libFuzzer
# target for the score reader in the fuzz build.
set(SYNTH_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/../synth)
get_filename_component(SYNTH_TEST_DIR ${SYNTH_TEST_DIR} ABSOLUTE)

file(GLOB SYNTH_UNIT_SOURCES CONFIGURE_DEPENDS ${SYNTH_TEST_DIR}/*_test.cpp)
add_executable(synth_tests ${SYNTH_UNIT_SOURCES})
target_link_libraries(synth_tests PRIVATE orvalith_synth GTest::gtest GTest::gtest_main)
target_compile_definitions(synth_tests PRIVATE ${ORVALITH_TEST_DEFINITIONS})
gtest_discover_tests(synth_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES TEST_PREFIX synth.
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS unit)

# The renderer refuses bad input with a clear message and writes nothing.
set(SYNTH_SCRATCH ${CMAKE_CURRENT_BINARY_DIR}/synth-refused.wav)
foreach(case
    "missing_score|${SYNTH_TEST_DIR}/fixtures/no-such.score|cannot open score"
    "unknown_command|${SYNTH_TEST_DIR}/fixtures/unknown_command.score|unknown_command.score: line 3: unknown command \"wobble\""
    "unwritable_output|${CMAKE_SOURCE_DIR}/tools/synth/score/orvalith.score|cannot write")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 name)
  list(GET parts 1 score)
  list(GET parts 2 expect)
  set(out ${SYNTH_SCRATCH})
  if(name STREQUAL "unwritable_output")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/no-such-folder/x.wav)
  endif()
  add_test(NAME synth.renderer_refuses_${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=$<TARGET_FILE:orvalith_music>|${score}|${out}"
            "-DEXPECT=${expect}" -DABSENT=${out} -P ${SYNTH_TEST_DIR}/expect_failure.cmake)
  set_tests_properties(synth.renderer_refuses_${name} PROPERTIES LABELS unit TIMEOUT 120)
endforeach()

# Its progress: whole lines in logs and in a build, in place only on a
# terminal of its own.
foreach(mode log make terminal)
  add_test(NAME synth.renderer_progress_${mode}
    COMMAND ${CMAKE_COMMAND} -DRENDERER=$<TARGET_FILE:orvalith_music> -DSCORE=${SYNTH_TEST_DIR}/fixtures/short.score
            -DOUT=${CMAKE_CURRENT_BINARY_DIR}/synth-progress-${mode}.wav -DMODE=${mode}
            -P ${SYNTH_TEST_DIR}/progress_lines.cmake)
  set_tests_properties(synth.renderer_progress_${mode} PROPERTIES LABELS unit TIMEOUT 120)
endforeach()

if(ORVALITH_MEDIA)
  add_executable(synth_media_tests ${SYNTH_TEST_DIR}/media/track_test.cpp)
  target_link_libraries(synth_media_tests PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(synth_media_tests PRIVATE ${ORVALITH_TEST_DEFINITIONS})
  add_dependencies(synth_media_tests music_render)
  gtest_discover_tests(synth_media_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES TEST_PREFIX synth.
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS media)

  add_test(NAME synth.track_same_bytes_on_a_second_render
    COMMAND ${CMAKE_COMMAND} -DRENDERER=$<TARGET_FILE:orvalith_music>
            -DSCORE=${CMAKE_SOURCE_DIR}/tools/synth/score/orvalith.score
            -DTRACK=${ORVALITH_MEDIA_DIR}/orvalith.wav
            -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/synth-second-render.wav
            -P ${SYNTH_TEST_DIR}/same_bytes.cmake)
  set_tests_properties(synth.track_same_bytes_on_a_second_render PROPERTIES LABELS media TIMEOUT 300)

  # Integrated loudness by Debian's ffmpeg (EBU R128): around -14 LUFS.
  find_program(SYNTH_FFMPEG ffmpeg)
  if(SYNTH_FFMPEG)
    add_test(NAME synth.track_loudness_near_minus_14_lufs
      COMMAND ${SYNTH_FFMPEG} -hide_banner -nostats -i ${ORVALITH_MEDIA_DIR}/orvalith.wav
              -af ebur128=framelog=verbose -f null -)
    set_tests_properties(synth.track_loudness_near_minus_14_lufs PROPERTIES
      LABELS media TIMEOUT 120 PASS_REGULAR_EXPRESSION "I: +-1(3\\.[5-9]|4\\.[0-9]) LUFS")
  else()
    message(WARNING "ffmpeg not found: the soundtrack's loudness is not tested")
  endif()
endif()

if(ORVALITH_FUZZ AND COMMAND orvalith_fuzzer)
  orvalith_fuzzer(score_fuzz "${CMAKE_SOURCE_DIR}/tools/synth/score|${SYNTH_TEST_DIR}/fuzz_seeds"
    ${SYNTH_TEST_DIR}/fuzz/score_fuzz.cpp ${CMAKE_SOURCE_DIR}/tools/synth/score.cpp
    ${CMAKE_SOURCE_DIR}/tools/synth/instrument.cpp ${CMAKE_SOURCE_DIR}/tools/synth/number.cpp
    ${CMAKE_SOURCE_DIR}/tools/synth/curve.cpp ${CMAKE_SOURCE_DIR}/tools/synth/dsp.cpp
    ${CMAKE_SOURCE_DIR}/tools/synth/voice.cpp)
  target_include_directories(score_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tools/synth)
endif()
