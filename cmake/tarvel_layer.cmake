# One library a folder, and includes that can only point the way the dependencies do.
#
# tarvel_layer(<target> SOURCES <files...>
#              [EXPOSES <headers...>] [INTERNAL <headers...>] [OWN <headers...>]
#              [DEPENDS <layers...>] [USES <layers...>] [EXTERNAL <libraries...>])
#
# Sources are named one by one (relative to the folder's CMakeLists.txt), so a new file joins a
# library only when it is listed. Sources include headers by their path from the top of the tree
# ("platform/graphics/graphics.h"). The top of the tree is never an include directory: each layer
# gets include roots in the build tree, holding links to just the headers it names:
#
#   EXPOSES   its public headers, passed on to every layer that depends on it;
#   INTERNAL  headers for the layers that build on its insides (the machine seam, the run): they
#             reach them by depending on <target>_internal, which no scene does;
#   OWN       headers its own sources alone include.
#
# DEPENDS are passed on to the layer's dependents (its public headers include theirs); USES are
# not. A file that includes a header of a layer its own does not depend on, a header that layer
# does not expose to it, or a header of an external library that its layer does not link (they are
# linked PRIVATE), fails to compile.
function(tarvel_layer target)
  cmake_parse_arguments(L "" "KIND" "SOURCES;EXPOSES;INTERNAL;OWN;DEPENDS;USES;EXTERNAL" ${ARGN})
  if(NOT L_KIND)
    set(L_KIND STATIC)
  endif()
  add_library(${target} ${L_KIND} ${L_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  tarvel_include_root(${root} ${L_EXPOSES})
  if(L_EXPOSES)
    target_include_directories(${target} PUBLIC ${root})
  endif()
  if(L_INTERNAL)
    tarvel_include_root(${root}_internal ${L_INTERNAL})
    add_library(${target}_internal INTERFACE)
    target_include_directories(${target}_internal INTERFACE ${root}_internal)
    target_link_libraries(${target}_internal INTERFACE ${target})
    target_include_directories(${target} PRIVATE ${root}_internal)
  endif()
  if(L_OWN)
    tarvel_include_root(${root}_own ${L_OWN})
    target_include_directories(${target} PRIVATE ${root}_own)
  endif()
  target_link_libraries(${target} PUBLIC ${L_DEPENDS} PRIVATE ${L_USES} ${L_EXTERNAL})
endfunction()

# An include root made afresh at each configuration: links to the named headers of the tree, so a
# header dropped from a list is gone from the root too.
function(tarvel_include_root root)
  file(REMOVE_RECURSE ${root})
  foreach(path ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path} OR IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "${path}: not a header of the tree (name each header, not a folder)")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
endfunction()
