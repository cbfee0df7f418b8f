# Checks that the man page names every option and every end signal the program's --help lists,
# so that a new one can't go undocumented there.
#
# cmake -DPROGRAM=<tarvel> -DMAN_PAGE=<tarvel.6> -P man_page_options.cmake
foreach(var PROGRAM MAN_PAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help
  RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE err TIMEOUT 30)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${err}")
endif()
execute_process(COMMAND mandoc -T ascii "${MAN_PAGE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE err TIMEOUT 30)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "mandoc -T ascii ${MAN_PAGE} failed (${result}): ${err}")
endif()
# Bold and underline in mandoc's terminal output are overstrikes: x, backspace, x.
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" page "${page}")

string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
list(REMOVE_DUPLICATES options)
list(LENGTH options count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} options in --help:\n${help}")
endif()
set(missing "")
foreach(option ${options})
  string(REGEX MATCH "${option}([^a-z-]|$)" hit "${page}")
  if(NOT hit)
    list(APPEND missing ${option})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${MAN_PAGE} does not name ${missing}")
endif()

# The signals that end the show, as --help lists them under the exit codes (after "the signals
# are"), each named in the man page.
string(REGEX MATCH "the signals are\n([A-Z0-9, \n]*)" signal_part "${help}")
string(REGEX MATCHALL "[A-Z][A-Z0-9]+" signals "${CMAKE_MATCH_1}")
list(LENGTH signals signal_count)
if(signal_count LESS 4)
  message(FATAL_ERROR "found only ${signal_count} signals in --help:\n${help}")
endif()
foreach(signal ${signals})
  string(REGEX MATCH "SIG${signal}([^A-Z0-9]|$)" hit "${page}")
  if(NOT hit)
    list(APPEND missing SIG${signal})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${MAN_PAGE} does not name ${missing}")
endif()
message(STATUS "${MAN_PAGE} names all ${count} options and ${signal_count} signals of --help")
