# Runs a generator into the build folder and checks that it writes the committed table byte for
# byte: a generated table is regenerated, never edited.
#
# cmake -DGENERATOR=<tool> [-DARGS=<arguments before the output, ;-separated>] [-DINPUT=<a file
#       the generator needs>] -DOUTPUT=<file in the build folder> -DCOMMITTED=<committed table>
#       -DREGENERATE=<the command that rewrites the committed table> -P regenerated_table.cmake
foreach(var GENERATOR OUTPUT COMMITTED REGENERATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

if(DEFINED INPUT AND NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "the generator's input ${INPUT} is missing")
endif()

file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND "${GENERATOR}" ${ARGS} ${INPUT} "${OUTPUT}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${result}):\n${out}${err}")
endif()
if(NOT EXISTS "${OUTPUT}")
  message(FATAL_ERROR "${GENERATOR} exited 0 but wrote no ${OUTPUT}")
endif()

file(SHA256 "${OUTPUT}" generated_hash)
file(SHA256 "${COMMITTED}" committed_hash)
if(NOT generated_hash STREQUAL committed_hash)
  execute_process(COMMAND diff -u "${COMMITTED}" "${OUTPUT}" OUTPUT_VARIABLE difference)
  string(LENGTH "${difference}" length)
  if(length GREATER 4000)
    string(SUBSTRING "${difference}" 0 4000 difference)
    string(APPEND difference "\n...")
  endif()
  message(FATAL_ERROR
    "the generator no longer writes the committed table; regenerate it with\n"
    "  ${REGENERATE}\n"
    "if the change is intended. Difference (committed, then generated):\n${difference}")
endif()
message(STATUS "${OUTPUT} is the committed table")
