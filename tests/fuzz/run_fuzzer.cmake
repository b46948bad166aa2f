# Runs one libFuzzer target for a bounded time on a scratch copy of its seed
# corpora, inside the build tree, so the run never writes into the sources.
# Arguments: FUZZER (executable), SEEDS (folders joined by "|"; absent ones
# are skipped), WORK (scratch folder), SECONDS.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
string(REPLACE "|" ";" seed_dirs "${SEEDS}")
foreach(dir IN LISTS seed_dirs)
  if(IS_DIRECTORY "${dir}")
    file(GLOB seeds LIST_DIRECTORIES false "${dir}/*")
    foreach(seed IN LISTS seeds)
      file(COPY "${seed}" DESTINATION "${WORK}/corpus")
    endforeach()
  else()
    message(STATUS "seed folder ${dir} is absent; not used")
  endif()
endforeach()
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
          -print_final_stats=1 "-artifact_prefix=${WORK}/artifacts/" "${WORK}/corpus"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input is in ${WORK}/artifacts")
endif()
