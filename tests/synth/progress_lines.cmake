# Renders a short score the way a log (MODE=log), a build run by make
# (MODE=make, on a terminal shared with make) or a person at a terminal of
# their own (MODE=terminal) runs the renderer, and checks how its progress
# shows: whole lines, a quarter apart, unless the terminal is its own. The
# terminals are pseudo-terminals from script(1).
#   -DRENDERER=... -DSCORE=... -DOUT=... -DMODE=log|make|terminal
set(command ${RENDERER} ${SCORE} ${OUT})
if(MODE STREQUAL "log")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MAKELEVEL ${command}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
else()
  string(JOIN " " line ${command})
  set(env --unset=MAKELEVEL)
  if(MODE STREQUAL "make")
    set(env MAKELEVEL=1)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} script -qec "${line}" /dev/null
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # A terminal ends its lines in CR LF; only a bare CR draws in place.
  string(REPLACE "\r\n" "\n" out "${out}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the renderer failed (${rc}): ${out}${err}")
endif()
string(FIND "${out}" "\r" inPlace)
if(MODE STREQUAL "terminal")
  if(inPlace EQUAL -1)
    message(FATAL_ERROR "on a terminal of its own the progress should be drawn in place; it printed: ${out}")
  endif()
  return()
endif()
if(NOT inPlace EQUAL -1)
  message(FATAL_ERROR "progress drawn in place where it should print lines: ${out}")
endif()
# A short score moves in large steps: some quarters may pass unseen.
string(REGEX MATCHALL "orvalith_music: rendering, (25|50|75)% done\n" lines "${out}")
if(NOT lines)
  message(FATAL_ERROR "no progress line; it printed: ${out}")
endif()
string(REGEX MATCH "(^|\n)orvalith_music: wrote [^\n]*\n$" closing "${out}")
if(NOT closing)
  message(FATAL_ERROR "the closing line is not a line of its own at the end: ${out}")
endif()
