# The build refuses includes that point the wrong way.
#
# Headers of our own layers are reachable only through the include roots of the layers a target
# depends on (tarvel_layer.cmake), so a wrong-way include fails to compile. Headers of external
# libraries that sit in the compiler's default search path are caught by a scan of the tree,
# which runs with every build.
add_custom_target(external_includes ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/check_external_includes.cmake
  COMMENT "Checking that external headers stay in the folders that link them")

# The tests: each probe is compiled exactly as a source of the named layer would be, and must
# fail for the reason given (or compile, for the one that includes only what is allowed).
set(layering_dir ${CMAKE_SOURCE_DIR}/tests/layering)
function(tarvel_layering_probe name layer expect)
  set(command ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>"
      ${layering_dir}/${name}.cpp)
  add_test(NAME layering.${name} COMMAND ${command} COMMAND_EXPAND_LISTS)
  if(expect STREQUAL "compiles")
    return()
  endif()
  set_tests_properties(layering.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expect}")
endfunction()

set(missing "fatal error: .*: No such file or directory")
tarvel_layering_probe(scene_includes_allowed tarvel_days compiles)
tarvel_layering_probe(scene_includes_sdl tarvel_days "SDL.h: No such file or directory")
tarvel_layering_probe(scene_includes_machine tarvel_days "${missing}")
tarvel_layering_probe(graphics_includes_show tarvel_graphics "${missing}")
tarvel_layering_probe(runtime_includes_music tarvel_runtime "${missing}")

add_test(NAME layering.record_includes_openmpt
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DPROBE=${layering_dir}/record_includes_openmpt.cpp -DPROBE_AS=record/
          -P ${CMAKE_SOURCE_DIR}/cmake/check_external_includes.cmake)
set_tests_properties(layering.record_includes_openmpt PROPERTIES
  PASS_REGULAR_EXPRESSION "<libopenmpt/libopenmpt.h>, which only music/ may include")
