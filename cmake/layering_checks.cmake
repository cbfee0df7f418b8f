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

tarvel_layering_probe(scene_includes_allowed tarvel_days compiles)
tarvel_layering_probe(scene_includes_sdl tarvel_days "SDL.h: No such file or directory")

# Includes that run upward or sideways, or into a layer's insides: a source of <layer> that
# includes <header> must fail for want of it.
#
#   name                      layer              header
set(wrong_way_includes
  # The scenes see the show's world (graphics.h, runtime.h), the escape check and the stage only.
  "scene_includes_window     tarvel_days        machines/window/window_machine.h"
  "scene_includes_run        tarvel_days        platform/runtime/run.h"
  "scene_includes_seam       tarvel_days        platform/runtime/machine.h"
  "scene_includes_options    tarvel_days        app/option_text.h"
  "scene_includes_drawing    tarvel_days        platform/graphics/graphics_internal.h"
  "scene_includes_music      tarvel_days        show_calls/music.h"
  "scene_includes_show       tarvel_days        show/scene_table.h"
  "titles_include_days       tarvel_titles      days/days.h"
  "stage_includes_greetings  tarvel_stage       greetings/greetings.h"
  # The show's calls sit below the scenes.
  "calls_include_stage       tarvel_show_calls  stage/stage.h"
  # platform/ includes nothing above it, and graphics nothing of the runtime.
  "graphics_includes_calls   tarvel_graphics    show_calls/escape.h"
  "graphics_includes_runtime tarvel_graphics    platform/runtime/runtime.h"
  "runtime_includes_music    tarvel_runtime     music/resident_player.h"
  "runtime_includes_display  tarvel_runtime     display/shown_screen.h"
  # display/ sees the graphics services only.
  "display_includes_seam     tarvel_display     platform/runtime/machine.h"
  # music/ sees the runtime only; machines and the recorder see the world and the display.
  "music_includes_record     tarvel_music       record/trace_writer.h"
  "music_includes_window     tarvel_music       machines/window/window_machine.h"
  "record_includes_music     tarvel_record      music/module_player.h"
  "record_includes_headless  tarvel_record      machines/headless/headless_machine.h"
  "window_includes_music     tarvel_window      music/resident_player.h"
  "window_includes_record    tarvel_window      record/trace_writer.h"
  "headless_includes_posix   tarvel_headless    machines/posix/signals.h"
  "window_includes_show      tarvel_window      show/run_show.h"
  # The pacing sits below the machines; nothing includes app/.
  "player_includes_window    tarvel_player      machines/window/window_machine.h"
  "show_includes_app         tarvel_show        app/options.h"
  "record_includes_app       tarvel_record      app/compose_run.h")
foreach(row ${wrong_way_includes})
  string(REGEX REPLACE " +" ";" row "${row}")
  list(GET row 0 name)
  list(GET row 1 layer)
  list(GET row 2 header)
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${header})
    message(FATAL_ERROR "layering probe ${name}: ${header} is not a header of the tree")
  endif()
  add_test(NAME layering.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -DPROBE_HEADER=${header}
            "-I$<JOIN:$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>"
            ${layering_dir}/wrong_way_include.cpp
    COMMAND_EXPAND_LISTS)
  string(REPLACE "." "\\." pattern "${header}")
  set_tests_properties(layering.${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "fatal error: ${pattern}: No such file or directory")
endforeach()

# The scan's message, which CMake wraps at spaces as the path's length has it.
function(tarvel_scan_expects test message)
  string(REPLACE "." "\\." pattern "${message}")
  string(REPLACE " " "[ \n]+" pattern "${pattern}")
  set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}")
endfunction()

add_test(NAME layering.record_includes_openmpt
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DPROBE=${layering_dir}/record_includes_openmpt.cpp -DPROBE_AS=record/
          -P ${CMAKE_SOURCE_DIR}/cmake/check_external_includes.cmake)
tarvel_scan_expects(layering.record_includes_openmpt
  "<libopenmpt/libopenmpt.h>, which only music/ may include")

# The scan covers the tests too: a test includes an external library only where its binary links it.
add_test(NAME layering.test_includes_png
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -DPROBE=${layering_dir}/test_includes_png.cpp -DPROBE_AS=tests/display/
          -P ${CMAKE_SOURCE_DIR}/cmake/check_external_includes.cmake)
tarvel_scan_expects(layering.test_includes_png
  "<png.h>, which only record/, tests/record/ may include")
