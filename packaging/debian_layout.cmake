# Run by CPack on the staged tree before it makes the Debian package (CPACK_PRE_BUILD_SCRIPTS):
# what a Debian package has that `cmake --install` does not.
# - The program in /usr/games, where section games wants it (it finds its parts from there as
#   from bin/: ../lib/tarvel/, ../share/tarvel/).
# - The man page compressed, and the changelog, as changelog.gz (a native package).
# - The binaries without the .comment and .note sections, as dh_strip leaves them.
# - Depends from what the program links, and the video module's own libraries (FFmpeg's) as
#   Recommends: the module is loaded only for --record, and without them that run says so in one
#   line. dpkg-shlibdeps is run here rather than by CPack, whose run would also put ldconfig
#   into postinst and postrm for the module in /usr/lib/tarvel/, which is no folder of ldconfig's.
cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST): CPack reads this with its own policies
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/tarvel")
  message(FATAL_ERROR "no ${usr}/bin/tarvel in the staged tree")
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${usr}/games")
file(RENAME "${usr}/bin/tarvel" "${usr}/games/tarvel")
file(GLOB left "${usr}/bin/*")
if(left)
  message(FATAL_ERROR "${usr}/bin holds more than the program: ${left}")
endif()
file(REMOVE_RECURSE "${usr}/bin")

set(program "${usr}/games/tarvel")
set(module "${usr}/lib/tarvel/libtarvel_video.so")
foreach(binary "${program}" "${module}")
  run("${CPACK_TARVEL_OBJCOPY}" --remove-section=.comment --remove-section=.note "${binary}")
endforeach()

# gzip -n: no name or time stamp inside, so the same files give the same package.
set(doc "${usr}/share/doc/tarvel")
file(COPY_FILE "${CPACK_TARVEL_CHANGELOG}" "${doc}/changelog")
foreach(file "${doc}/changelog" "${usr}/share/man/man6/tarvel.6")
  run(gzip -9n "${file}")
endforeach()

# dpkg-shlibdeps reads the package's name from debian/control in the folder it runs in. Run over
# both binaries it gives each library the version both need; the libraries the program needs
# are Depends, the others (the module's own) Recommends.
set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "Source: tarvel\n\nPackage: tarvel\nArchitecture: any\n")
function(shlibdeps out)
  execute_process(COMMAND dpkg-shlibdeps -O ${ARGN}
    WORKING_DIRECTORY "${work}" RESULT_VARIABLE result OUTPUT_VARIABLE text ERROR_VARIABLE err)
  string(REGEX MATCH "shlibs:Depends=([^\n]*)" found "${text}")
  if(NOT result EQUAL 0 OR NOT found)
    message(FATAL_ERROR "dpkg-shlibdeps ${ARGN} failed (${result}):\n${text}${err}")
  endif()
  string(REPLACE ", " ";" entries "${CMAKE_MATCH_1}")
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()
shlibdeps(both "-e${program}" "-e${module}")
shlibdeps(programs "-e${program}")
set(programs_packages "")
foreach(entry ${programs})
  string(REGEX REPLACE " .*" "" name "${entry}")
  list(APPEND programs_packages "${name}")
endforeach()
set(depends "")
set(recommends "")
foreach(entry ${both})
  string(REGEX REPLACE " .*" "" name "${entry}")
  if(name IN_LIST programs_packages)
    list(APPEND depends "${entry}")
  else()
    list(APPEND recommends "${entry}")
  endif()
endforeach()
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
cmake_policy(POP)
