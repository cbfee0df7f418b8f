# Builds the Debian package with CPack into a fresh scratch folder, checks its fields and that it
# lists every file of the layout under /usr, and extracts it into <WORK>/root for the
# installed-tree tests.
#
# cmake -DBUILD_DIR=<build folder> -DWORK=<scratch folder> -DVERSION=<project version>
#       -DFILES=<installed files, comma-separated, relative to the prefix> -P debian_package.cmake
foreach(var BUILD_DIR WORK VERSION FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 90)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(cmake_bin "${CMAKE_COMMAND}" DIRECTORY)
run("cpack" "${cmake_bin}/cpack" -G DEB -B "${WORK}" --config "${BUILD_DIR}/CPackConfig.cmake")
file(GLOB debs "${WORK}/*.deb")
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, not one: ${debs}")
endif()
get_filename_component(name "${debs}" NAME)
if(NOT name MATCHES "^tarvel_${VERSION}_[a-z0-9]+\\.deb$")
  message(FATAL_ERROR "the package is named ${name}, not tarvel_${VERSION}_<arch>.deb")
endif()

set(problems "")
foreach(field Package Version Section Depends)
  run("dpkg-deb -f" dpkg-deb -f "${debs}" ${field})
  string(STRIP "${out}" value_${field})
endforeach()
foreach(pair "Package=tarvel" "Version=${VERSION}" "Section=games")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 field)
  list(GET pair 1 want)
  if(NOT value_${field} STREQUAL want)
    string(APPEND problems "\n  ${field} is '${value_${field}}', not '${want}'")
  endif()
endforeach()
# What dpkg-shlibdeps found: the program's and the video module's libraries.
foreach(library libc6 libsdl2 libopenmpt libpng libavcodec libavformat)
  if(NOT value_Depends MATCHES "(^|, )${library}[-0-9.]*( |,|$)")
    string(APPEND problems "\n  Depends does not name ${library}: ${value_Depends}")
  endif()
endforeach()

run("dpkg --contents" dpkg --contents "${debs}")
string(REPLACE "," ";" FILES "${FILES}")
foreach(f ${FILES})
  string(FIND "${out}" " ./usr/${f}\n" at)
  if(at EQUAL -1)
    string(APPEND problems "\n  the package does not hold /usr/${f}")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "${name}:${problems}\ndpkg --contents:\n${out}")
endif()

run("dpkg -x" dpkg -x "${debs}" "${WORK}/root")
message(STATUS "${name} extracted into ${WORK}/root")
