# Tests that run whole programs: `orvalith` on a console without a display
# and with one (its window and keys), and the soundtrack calls through
# music_probe. The scripts live in tests/integration.
set(FOUNDATION_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/../integration)
get_filename_component(FOUNDATION_SCRIPTS ${FOUNDATION_SCRIPTS} ABSOLUTE)

# System libraries keep some allocations until the process ends; the
# sanitizer build ignores those, and only those (tests/lsan.supp), without a
# word on the console, which some of these tests require to stay silent.
set(FOUNDATION_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
# A whole run with a window ends in glfwTerminate, which unloads Mesa's
# llvmpipe driver while LLVM still holds blocks that only the driver's own
# data pointed to. By the time of the leak report their allocation stacks lie
# in unmapped code, so no suppression can name them: these runs alone are not
# leak-checked. (The window and GL code is leak-checked in gl_tests, which
# keeps the driver loaded.)
set(FOUNDATION_WINDOW_ENV ${FOUNDATION_ENV})
if(ORVALITH_SANITIZE)
  list(APPEND FOUNDATION_WINDOW_ENV "ASAN_OPTIONS=detect_leaks=0")
endif()

add_executable(music_probe ${FOUNDATION_SCRIPTS}/music_probe.cpp)
target_link_libraries(music_probe PRIVATE orvalith_core)

# No display needed: the window system is absent on purpose, or not used.
foreach(case
    no_display_windowed no_display_fullscreen no_display_changed_size
    no_display_after_overlong_number
    end_of_input_at_fullscreen end_of_input_after_wrong_letters end_of_input_at_resolution
    end_of_input_inside_a_word end_of_input_at_width end_of_input_at_width_after_invalid
    end_of_input_at_height end_of_input_at_height_without_line_break)
  add_test(NAME console.${case}
    COMMAND bash ${FOUNDATION_SCRIPTS}/console_test.sh $<TARGET_FILE:orvalith> ${case})
  set_tests_properties(console.${case} PROPERTIES
    LABELS unit TIMEOUT 60 ENVIRONMENT "${FOUNDATION_ENV}")
endforeach()

# Real windows and keyboard focus: run alone, so that no other test's window
# takes the focus while keys are being sent.
foreach(case windowed fullscreen widest)
  add_test(NAME window.${case}
    COMMAND bash ${FOUNDATION_SCRIPTS}/window_test.sh $<TARGET_FILE:orvalith> ${case})
  set_tests_properties(window.${case} PROPERTIES
    LABELS gl RUN_SERIAL TRUE TIMEOUT 120 ENVIRONMENT "${FOUNDATION_WINDOW_ENV}")
endforeach()
# Sizes refused before any window exists.
foreach(case
    just_too_wide zero_width negative_height beyond_x11_width largest_numbers
    largest_numbers_fullscreen)
  add_test(NAME window.${case}
    COMMAND bash ${FOUNDATION_SCRIPTS}/window_test.sh $<TARGET_FILE:orvalith> ${case})
  set_tests_properties(window.${case} PROPERTIES
    LABELS gl TIMEOUT 60 ENVIRONMENT "${FOUNDATION_ENV}")
endforeach()

foreach(case
    record_s16_stereo_44100 record_u8_mono_22050 record_f32_stereo_48000
    missing_file not_a_wav directory_instead_of_file no_sound_card no_audio_driver)
  add_test(NAME music.${case}
    COMMAND bash ${FOUNDATION_SCRIPTS}/music_test.sh $<TARGET_FILE:music_probe> ${case})
  set_tests_properties(music.${case} PROPERTIES
    LABELS unit TIMEOUT 120 ENVIRONMENT "${FOUNDATION_ENV}")
endforeach()

# The source tree's layers include only downward.
add_test(NAME layers.include_only_downward
  COMMAND bash ${FOUNDATION_SCRIPTS}/layers_test.sh ${CMAKE_SOURCE_DIR}/src)
set_tests_properties(layers.include_only_downward PROPERTIES LABELS unit TIMEOUT 30)
