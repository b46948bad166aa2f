# The whole show, as a viewer runs it: the real program from the run directory
# at a small size, all ten scenes, exit status 0.
add_test(NAME show.whole_show_small_window
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../show/whole_show.sh $<TARGET_FILE:orvalith>
  WORKING_DIRECTORY ${ORVALITH_RUN_DIR})
set_tests_properties(show.whole_show_small_window PROPERTIES LABELS "long;gl;media" TIMEOUT 600)
