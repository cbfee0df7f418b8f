# Fails when a source includes the headers of an external library outside the one folder that
# links it. Those headers sit in the compiler's default search path (png.h, xxhash.h,
# libopenmpt/, libav*/, SDL2/), so no include root can hide them; this check does.
#
#   cmake -DSOURCE_DIR=<top of the tree> [-DPROBE=<file> -DPROBE_AS=<folder>] -P this file
#
# PROBE is checked as if it were a file of PROBE_AS (the layering tests use it).

# library header pattern | the folders allowed to include it (comma-separated). A test includes an
# external library's header only where its test binary links that library (tests/CMakeLists.txt).
set(rules
  "SDL[^/]*\\.h|SDL2/|machines/window/,tests/machines/window/"
  "libopenmpt/|music/"
  "png\\.h|pngconf\\.h|record/,tests/record/"
  "xxhash\\.h|record/,tests/record/,tests/show/"
  "libav[a-z]*/|libsw[a-z]*/|record/video_module/")

# tests/layering/ holds the probes that include the wrong way on purpose; they are checked one at
# a time (PROBE), each by the test that expects it to fail.
set(layers app show show_calls titles stage stage_state days greetings platform display machines
  music record tools bench tests)
set(files)
foreach(layer ${layers})
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  list(APPEND files ${found})
endforeach()
list(FILTER files EXCLUDE REGEX "^tests/layering/")

set(failed FALSE)
function(check_file path as)
  file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
    foreach(rule ${rules})
      string(REGEX MATCH "^(.*)\\|([^|]*)$" _ "${rule}")
      set(pattern "${CMAKE_MATCH_1}")
      set(allowed "${CMAKE_MATCH_2}")
      string(REGEX MATCH "^(${pattern})" hit "${header}")
      if(NOT hit)
        continue()
      endif()
      string(REPLACE "," ";" folders "${allowed}")
      set(inside FALSE)
      foreach(folder ${folders})
        if(as MATCHES "^${folder}")
          set(inside TRUE)
        endif()
      endforeach()
      if(NOT inside)
        string(REPLACE "," ", " allowed "${allowed}")
        message(SEND_ERROR "${path}: includes <${header}>, which only ${allowed} may include")
        set(failed TRUE PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
endfunction()

foreach(f ${files})
  check_file(${SOURCE_DIR}/${f} ${f})
endforeach()
if(PROBE)
  get_filename_component(name ${PROBE} NAME)
  check_file(${PROBE} ${PROBE_AS}${name})
endif()
if(failed)
  message(FATAL_ERROR "external headers included outside the folder that links them")
endif()
