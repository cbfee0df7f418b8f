# What `./build.sh run` configures in a fresh build folder: the tests and benchmarks left out, the
# build finds neither GoogleTest nor Google Benchmark (their packages are the tests' own, which a
# run does not install: here they are hidden from find_package) and offers the show's targets
# only.
#
# cmake -DSOURCE_DIR=<the tree> -DWORK=<scratch folder> -P show_only_build.cmake
foreach(var SOURCE_DIR WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK}" -DCMAKE_BUILD_TYPE=Release
    -DTARVEL_TESTS=OFF -DTARVEL_BENCH=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the show's build does not configure without the test libraries (${result}):"
    "\n${out}${err}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}" --target help
  RESULT_VARIABLE result OUTPUT_VARIABLE targets ERROR_VARIABLE err TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "no list of targets (${result}): ${err}")
endif()
foreach(wanted tarvel tarvel_video default_music icons)
  if(NOT targets MATCHES "\\.\\.\\. ${wanted}( |\n)")
    message(FATAL_ERROR "the show's build has no target ${wanted}:\n${targets}")
  endif()
endforeach()
foreach(unwanted tarvel_tests tarvel_window_tests graphics_bench)
  if(targets MATCHES "\\.\\.\\. ${unwanted}( |\n)")
    message(FATAL_ERROR "the show's build has the target ${unwanted}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "the show's build configures without GoogleTest and Google Benchmark")
