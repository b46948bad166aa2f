# libFuzzer targets for the OBJ loader and the start-up dialog, built only in
# the fuzz build (clang), each from just the sources it exercises, and run by
# CTest for a bounded time (label `fuzz`).
if(ORVALITH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ORVALITH_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  set(ORVALITH_FUZZ_SECONDS 60 CACHE STRING "How long CTest runs each fuzzer")
  set(ORVALITH_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  set(fuzz_dir ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

  function(orvalith_fuzzer name seeds)
    add_executable(${name} ${ARGN})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${ORVALITH_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${ORVALITH_FUZZ_FLAGS})
    add_dependencies(fuzz_targets ${name})
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> "-DSEEDS=${seeds}"
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/fuzz-runs/${name}
              -DSECONDS=${ORVALITH_FUZZ_SECONDS} -P ${fuzz_dir}/run_fuzzer.cmake)
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 900)
  endfunction()

  orvalith_fuzzer(objloader_fuzz
    "${fuzz_dir}/corpus/objloader|${CMAKE_CURRENT_SOURCE_DIR}/fixtures/obj|${ORVALITH_TESTDATA_DIR}/objcorpus"
    ${fuzz_dir}/objloader_fuzz.cpp ${CMAKE_SOURCE_DIR}/src/assets/objloader.cpp
    ${CMAKE_SOURCE_DIR}/src/assets/fileobserver.cpp)
  orvalith_fuzzer(dialog_fuzz "${fuzz_dir}/corpus/dialog"
    ${fuzz_dir}/dialog_fuzz.cpp ${CMAKE_SOURCE_DIR}/src/driver/dialog.cpp)
endif()
