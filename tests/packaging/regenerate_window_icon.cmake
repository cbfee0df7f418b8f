# Runs the icon generator into the build folder and checks that it writes the committed window
# icon table byte for byte: the table is generated, not edited.
#
# cmake -DGENERATOR=<make_icon> -DOUTPUT=<file in the build folder>
#       -DCOMMITTED=<machines/window/window_icon_data.cpp> -P regenerate_window_icon.cmake
foreach(var GENERATOR OUTPUT COMMITTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND "${GENERATOR}" --window-table "${OUTPUT}"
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
    "  make_icon --window-table machines/window/window_icon_data.cpp\n"
    "if the change is intended. Difference (committed, then generated):\n${difference}")
endif()
message(STATUS "${OUTPUT} is the committed table")
