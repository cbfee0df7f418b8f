# One library a folder, and includes that can only point the way the dependencies do.
#
# tarvel_layer(<target> SOURCES <files...> EXPOSES <folders or headers...>
#              [DEPENDS <layers...>] [EXTERNAL <libraries...>])
#
# Sources include headers by their path from the top of the tree ("platform/graphics/graphics.h").
# The top of the tree is never an include directory: each layer gets an include root of its own in
# the build tree, holding links to just what it EXPOSES, and passes it on to the layers that
# depend on it. A file that includes a header of a layer its own does not depend on, or a header of
# an external library that its layer does not link (they are linked PRIVATE), fails to compile.
function(tarvel_layer target)
  cmake_parse_arguments(L "" "KIND" "SOURCES;EXPOSES;DEPENDS;EXTERNAL" ${ARGN})
  if(NOT L_KIND)
    set(L_KIND STATIC)
  endif()
  add_library(${target} ${L_KIND} ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(path ${L_EXPOSES})
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  if(L_EXPOSES)
    target_include_directories(${target} PUBLIC ${root})
  endif()
  target_link_libraries(${target} PUBLIC ${L_DEPENDS} PRIVATE ${L_EXTERNAL})
endfunction()

# The .cpp files of a folder of the tree, less the listed names.
function(tarvel_sources out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(name ${ARGN})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${name})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()
