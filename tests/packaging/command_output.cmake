# output_of(<variable> <command> [args...]): runs the command and sets the variable to what it
# printed; a failure (a non-zero exit, a time-out) stops the check with the command's error.
function(output_of out)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE err TIMEOUT 30)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${err}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
