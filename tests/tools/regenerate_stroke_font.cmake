# Runs the stroke font generator on the Hershey data into the build folder and checks that it
# writes the committed table byte for byte: the table is generated, not edited.
#
# cmake -DGENERATOR=<make_stroke_font> -DINPUT=<futural.jhf> -DOUTPUT=<file in the build folder>
#       -DCOMMITTED=<platform/graphics/stroke_font_data.cpp> -P regenerate_stroke_font.cmake
foreach(var GENERATOR INPUT OUTPUT COMMITTED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "no Hershey data at ${INPUT} (Debian package hershey-fonts-data)")
endif()

file(REMOVE "${OUTPUT}")
execute_process(
  COMMAND "${GENERATOR}" "${INPUT}" "${OUTPUT}"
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
  message(FATAL_ERROR
    "the generator no longer writes the committed table; regenerate it with\n"
    "  make_stroke_font ${INPUT} platform/graphics/stroke_font_data.cpp\n"
    "if the change is intended. Difference (committed, then generated):\n${difference}")
endif()
message(STATUS "${OUTPUT} is the committed table")
