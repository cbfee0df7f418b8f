# Checks the man page's options against the table of options the program is built from (as
# tarvel_option_table prints it): the synopsis and the list of options each name every option of
# the table and no other, so that an option can't go undocumented there, nor a gone one stay; and
# it and the README name every signal that ends the run, as the program's --help lists them.
#
# cmake -DTABLE=<tarvel_option_table> -DPROGRAM=<tarvel> -DMAN_PAGE=<tarvel.6> -DREADME=<README.md>
#       -P man_page_options.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var TABLE PROGRAM MAN_PAGE README)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

execute_process(COMMAND "${TABLE}"
  RESULT_VARIABLE result OUTPUT_VARIABLE table ERROR_VARIABLE err TIMEOUT 30)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TABLE} failed (${result}): ${err}")
endif()
# One option a line: the name, its value, the machines that take it.
string(REGEX MATCHALL "(^|\n)--[a-z][a-z-]*\t" rows "${table}")
set(options "")
foreach(row ${rows})
  string(STRIP "${row}" name)
  list(APPEND options ${name})
endforeach()
list(LENGTH options count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} options in the table:\n${table}")
endif()

file(STRINGS "${MAN_PAGE}" page)
# The synopsis (.Op Fl Fl name, and .Fl Fl help | Fl Fl version) and the items of the list of
# options (.It Fl Fl name, or several separated by commas).
set(synopsis "")
set(described "")
set(in_synopsis FALSE)
foreach(line IN LISTS page)
  if(line MATCHES "^\\.Sh SYNOPSIS")
    set(in_synopsis TRUE)
  elseif(line MATCHES "^\\.Sh ")
    set(in_synopsis FALSE)
  endif()
  string(REGEX MATCHALL "Fl Fl [a-z][a-z-]*" named "${line}")
  set(names "")
  foreach(n ${named})
    string(REPLACE "Fl Fl " "--" n "${n}")
    list(APPEND names ${n})
  endforeach()
  if(in_synopsis)
    list(APPEND synopsis ${names})
  elseif(line MATCHES "^\\.It Fl Fl ")
    list(APPEND described ${names})
  endif()
endforeach()

set(wrong "")
foreach(part synopsis described)
  foreach(option ${options})
    if(NOT option IN_LIST ${part})
      list(APPEND wrong "the ${part} lacks ${option}")
    endif()
  endforeach()
  foreach(option ${${part}})
    if(NOT option IN_LIST options)
      list(APPEND wrong "the ${part} names ${option}, which the table does not hold")
    endif()
  endforeach()
endforeach()
if(wrong)
  string(REPLACE ";" "\n  " wrong "${wrong}")
  message(FATAL_ERROR "${MAN_PAGE}:\n  ${wrong}")
endif()

# The signals that end the show, as --help lists them under the exit codes (after "the signals
# are"), each named in the man page.
execute_process(COMMAND "${PROGRAM}" --help
  RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE err TIMEOUT 30)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result}): ${err}")
endif()
string(REGEX MATCH "the signals are\n([A-Z0-9, \n]*)" signal_part "${help}")
string(REGEX MATCHALL "[A-Z][A-Z0-9]+" signals "${CMAKE_MATCH_1}")
list(LENGTH signals signal_count)
if(signal_count LESS 4)
  message(FATAL_ERROR "found only ${signal_count} signals in --help:\n${help}")
endif()
string(JOIN "\n" page_text ${page})
file(READ "${README}" readme_text)
set(missing "")
foreach(signal ${signals})
  foreach(document page_text readme_text)
    string(REGEX MATCH "SIG${signal}([^A-Z0-9]|$)" hit "${${document}}")
    if(NOT hit)
      list(APPEND missing "${document}: SIG${signal}")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "${MAN_PAGE} (page_text) or ${README} (readme_text) does not name "
    "${missing}")
endif()
message(STATUS "${MAN_PAGE} names all ${count} options of the table, and no other, and all "
  "${signal_count} signals of --help, as does the README")
