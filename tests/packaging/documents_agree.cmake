# Holds the three places that describe the options, --help, the man page and the README's table
# of options, to the table the program is built from (as tarvel_option_table prints it): --help
# fits 80 columns; the README's table has a row for every option of the table and no other; a
# number's bounds, as the table has them, are named as "MIN to MAX" by all three.
# (man_page_options.cmake holds the man page's synopsis and list, and the signals of both.)
#
# cmake -DTABLE=<tarvel_option_table> -DPROGRAM=<tarvel> -DMAN_PAGE=<tarvel.6> -DREADME=<README.md>
#       -P documents_agree.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var TABLE PROGRAM MAN_PAGE README)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/command_output.cmake)
output_of(table "${TABLE}")
output_of(help "${PROGRAM}" --help)
file(READ "${MAN_PAGE}" man)
file(READ "${README}" readme)

set(wrong "")

# --help, a line at a time; its semicolons stand aside as commas (of the same width), as a CMake
# list would split at them.
string(REPLACE ";" "," help_lines "${help}")
string(REPLACE "\n" ";" help_lines "${help_lines}")
foreach(line IN LISTS help_lines)
  string(LENGTH "${line}" width)
  if(width GREATER 80)
    list(APPEND wrong "--help has a line of ${width} columns: ${line}")
  endif()
endforeach()

# The README's table of options: the rows after its heading row, up to the first line that is
# not a row; each row's first cell names its options.
string(FIND "${readme}" "| Option | Effect |" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} has no table of options (| Option | Effect |)")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
string(REGEX MATCH "^([|][^\n]*\n)+" readme_table "${rest}")
string(REPLACE "\n" ";" readme_rows "${readme_table}")
set(readme_options "")
foreach(row IN LISTS readme_rows)
  string(REGEX MATCH "^[|][^|]*" first_cell "${row}")
  string(REGEX MATCHALL "`--[a-z][a-z-]*" named "${first_cell}")
  foreach(n ${named})
    string(SUBSTRING "${n}" 1 -1 n)
    list(APPEND readme_options ${n})
  endforeach()
endforeach()

# The table: name, value, takers, and a number's bounds.
string(REPLACE "\n" ";" table_rows "${table}")
set(options "")
foreach(row IN LISTS table_rows)
  if(NOT row MATCHES "^--")
    continue()
  endif()
  string(REPLACE "\t" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 3 min)
  list(GET fields 4 max)
  list(APPEND options ${name})
  if(NOT name IN_LIST readme_options)
    list(APPEND wrong "the README's table of options lacks ${name}")
  endif()
  if(min STREQUAL "-")
    continue()
  endif()
  set(bounds "${min} to ${max}")
  # Where each describes the option: --help from its line to the next option's, the man page's
  # item to the next, the README's row.
  string(REGEX MATCH "\n  ${name} [^\n]*(\n   [^\n]*)*" in_help "${help}")
  string(SUBSTRING "${name}" 2 -1 bare)
  string(REGEX MATCH "\n[.]It Fl Fl ${bare}[ \n][^\n]*(\n[^.][^\n]*|\n[.][^I][^\n]*)*" in_man
    "${man}")
  string(REGEX MATCH "\n[|] `${name}[ `][^\n]*" in_readme "${readme}")
  foreach(place help man readme)
    string(REPLACE "\n" " " text "${in_${place}}")
    string(REPLACE ";" "," text "${text}")
    string(FIND "${text}" "${bounds}" found)
    if(found EQUAL -1)
      list(APPEND wrong "${name}: the ${place} does not give its bounds as '${bounds}': ${text}")
    endif()
  endforeach()
endforeach()
list(LENGTH options count)
if(count LESS 10)
  message(FATAL_ERROR "found only ${count} options in the table:\n${table}")
endif()
foreach(option ${readme_options})
  if(NOT option IN_LIST options)
    list(APPEND wrong "the README's table of options names ${option}, which the table does not hold")
  endif()
endforeach()

if(wrong)
  string(REPLACE ";" "\n  " wrong "${wrong}")
  message(FATAL_ERROR "--help, ${MAN_PAGE} and ${README} against the table:\n  ${wrong}")
endif()
message(STATUS "--help fits 80 columns; the README's table holds all ${count} options and no "
  "other; the bounds agree")
