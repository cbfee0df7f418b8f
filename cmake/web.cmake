# The browser build (Emscripten): the show's own layers, libopenmpt compiled from Debian's source
# of it, the few recorders the page offers (the trace), machines/web, and the page's program
# (app/web_main.cpp) with the page.
#
#   emcmake cmake -S . -B build-web-obj -DTARVEL_OPENMPT_SOURCE=<unpacked libopenmpt source>
#                 [-DTARVEL_WEB_OUT=<folder of the page>]
#
# tools/install_web_deps.sh fetches the source; ./build.sh web does all of it.
set(TARVEL_OPENMPT_SOURCE "" CACHE PATH "libopenmpt's source tree (tools/install_web_deps.sh)")
set(TARVEL_WEB_OUT ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "Where the page's files go")
if(NOT EXISTS ${TARVEL_OPENMPT_SOURCE}/libopenmpt/libopenmpt.h)
  message(FATAL_ERROR "TARVEL_OPENMPT_SOURCE does not hold libopenmpt's source "
                      "(run tools/install_web_deps.sh)")
endif()

# Exceptions carry Halt to main, as natively.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# wasm32 has 32-bit sizes: the 64-bit arithmetic the code does on purpose narrows there.
add_compile_options(-Wno-shorten-64-to-32)

include(cmake/tarvel_layer.cmake)

# libopenmpt without its optional decoders (no zlib, mpg123, ogg, vorbis): the module formats
# themselves need none of them. Its own warnings are its own business.
set(mpt ${TARVEL_OPENMPT_SOURCE})
file(GLOB_RECURSE openmpt_sources ${mpt}/common/*.cpp ${mpt}/soundlib/*.cpp ${mpt}/sounddsp/*.cpp)
list(APPEND openmpt_sources ${mpt}/libopenmpt/libopenmpt_c.cpp ${mpt}/libopenmpt/libopenmpt_cxx.cpp
  ${mpt}/libopenmpt/libopenmpt_ext_impl.cpp ${mpt}/libopenmpt/libopenmpt_impl.cpp)
add_library(web_openmpt STATIC ${openmpt_sources})
set_target_properties(web_openmpt PROPERTIES CXX_STANDARD 17)
target_compile_options(web_openmpt PRIVATE -w -Wno-error)
target_compile_definitions(web_openmpt PRIVATE LIBOPENMPT_BUILD)
target_include_directories(web_openmpt PRIVATE ${mpt} ${mpt}/src ${mpt}/common
  ${mpt}/build/svn_version)
# Users see <libopenmpt/...> only, as with the system's package.
set(openmpt_root ${CMAKE_BINARY_DIR}/include/web_openmpt)
file(MAKE_DIRECTORY ${openmpt_root})
file(CREATE_LINK ${mpt}/libopenmpt ${openmpt_root}/libopenmpt SYMBOLIC)
target_include_directories(web_openmpt SYSTEM INTERFACE ${openmpt_root})
# The music layer links the names the native build finds with pkg-config.
add_library(PkgConfig::OPENMPT ALIAS web_openmpt)
add_library(Threads::Threads INTERFACE IMPORTED)

# xxHash, header only (XXH_INLINE_ALL), from the same header the native build uses.
find_file(TARVEL_XXHASH_HEADER xxhash.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(xxhash_root ${CMAKE_BINARY_DIR}/include/web_xxhash)
file(MAKE_DIRECTORY ${xxhash_root})
file(CREATE_LINK ${TARVEL_XXHASH_HEADER} ${xxhash_root}/xxhash.h SYMBOLIC)
add_library(web_xxhash INTERFACE)
target_include_directories(web_xxhash SYSTEM INTERFACE ${xxhash_root})
target_compile_definitions(web_xxhash INTERFACE XXH_INLINE_ALL)
add_library(PkgConfig::XXHASH ALIAS web_xxhash)

include(cmake/show_layers.cmake)

# Of the recorders, the trace: the same writer and hash as natively (record/ stops after it).
add_subdirectory(record)

add_subdirectory(machines/web)

# The page's program: app/'s sources that both doors share, and the page's main.
tarvel_layer(tarvel_web_app
  SOURCES ${CMAKE_SOURCE_DIR}/app/options.cpp ${CMAKE_SOURCE_DIR}/app/option_table.cpp
          ${CMAKE_SOURCE_DIR}/app/option_text.cpp ${CMAKE_SOURCE_DIR}/app/key_names.cpp
          ${CMAKE_SOURCE_DIR}/app/compose_run.cpp ${CMAKE_SOURCE_DIR}/app/play_show.cpp
  EXPOSES app/options.h app/option_table.h app/option_text.h app/key_names.h app/compose_run.h
          app/play_show.h
  DEPENDS tarvel_web_machine tarvel_show tarvel_music tarvel_trace tarvel_runtime_internal)
add_executable(tarvel_web ${CMAKE_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(tarvel_web PRIVATE tarvel_web_app)
set(web_library ${CMAKE_SOURCE_DIR}/machines/web/web_library.js)
# Asyncify lets the scenes stay plain procedures that call Delay: a wait that must let the
# browser run unwinds to it and resumes at the next animation frame.
target_link_options(tarvel_web PRIVATE
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=['tarvel_wait_frame','tarvel_yield']"
  -sASYNCIFY_STACK_SIZE=65536
  # The decoder never waits, so it needs none of the unwinding code (a fifth of the size).
  "-sASYNCIFY_REMOVE=['OpenMPT::*','openmpt::*','mpt::*']"
  -sMODULARIZE=1 -sEXPORT_NAME=createTarvel -sENVIRONMENT=web,worker
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_tarvel_pull_audio','_tarvel_place','_tarvel_key_control']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','FS']"
  --js-library ${web_library})
set_target_properties(tarvel_web PROPERTIES OUTPUT_NAME tarvel SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${TARVEL_WEB_OUT} LINK_DEPENDS ${web_library})

# The page beside the program. The tune, the icons and the link preview come from the native
# build (build.sh's build_web copies them in).
set(page_outputs)
foreach(f index.html page.js keys.js screen.js sound.js player.js style.css bar.js bar.css
    thumbnails.js thumbnail_worker.js manifest.webmanifest)
  add_custom_command(OUTPUT ${TARVEL_WEB_OUT}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${f} ${TARVEL_WEB_OUT}/${f}
    DEPENDS ${CMAKE_SOURCE_DIR}/web/${f})
  list(APPEND page_outputs ${TARVEL_WEB_OUT}/${f})
endforeach()
add_custom_target(web_page ALL DEPENDS ${page_outputs})
# The service worker, versioned by the hash of the folder's other files: run at every build, for
# the files copied in from the native build count too.
add_custom_target(web_worker ALL
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/service_worker.js
          -DOUT=${TARVEL_WEB_OUT} -P ${CMAKE_SOURCE_DIR}/cmake/page_version.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/web/service_worker.js ${CMAKE_SOURCE_DIR}/cmake/page_version.cmake
  VERBATIM)
add_dependencies(web_worker web_page tarvel_web)
