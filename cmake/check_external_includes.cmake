# Fails when a source includes the headers of an external library outside the one folder that
# links it. Those headers sit in the compiler's default search path (png.h, xxhash.h,
# libopenmpt/, libav*/, SDL2/), so no include root can hide them; this check does.
#
#   cmake -DSOURCE_DIR=<top of the tree> [-DPROBE=<file> -DPROBE_AS=<folder>] -P this file
#
# PROBE is checked as if it were a file of PROBE_AS (the layering tests use it).

# library header pattern | the folder allowed to include it
set(rules
  "SDL[^/]*\\.h|SDL2/|machines/window/"
  "libopenmpt/|music/"
  "png\\.h|pngconf\\.h|record/"
  "xxhash\\.h|record/"
  "libav[a-z]*/|libsw[a-z]*/|record/video_module/")

set(layers app show titles stage days greetings platform display machines music record tools bench)
set(files)
foreach(layer ${layers})
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  list(APPEND files ${found})
endforeach()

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
      if(hit AND NOT as MATCHES "^${allowed}")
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
