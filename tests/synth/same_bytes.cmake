# Renders the score a second time and compares the bytes with the track the
# build made: the soundtrack must come out identical on every render.
# Arguments: RENDERER, SCORE, TRACK, SCRATCH.
execute_process(COMMAND "${RENDERER}" "${SCORE}" "${SCRATCH}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the second render failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${TRACK}" "${SCRATCH}" RESULT_VARIABLE differ)
file(REMOVE "${SCRATCH}")
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "a second render of ${SCORE} differs from ${TRACK}")
endif()
message(STATUS "two renders, identical bytes")
