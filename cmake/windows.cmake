# The Windows build (MinGW-w64, cmake/mingw-w64-x86_64.cmake): the native program's layers over
# the libraries tools/install_windows_deps.sh cross-builds, all linked statically, with the
# Windows machine (machines/windows/) in place of the POSIX one. tarvel.exe needs no DLL of
# anyone's; the video module is the one DLL, loaded only for a recording.
if(NOT TARVEL_WINDOWS_DEPS)
  message(FATAL_ERROR "TARVEL_WINDOWS_DEPS lists no prefixes (run tools/install_windows_deps.sh)")
endif()

# 64-bit file offsets (recordings pass 2 GiB), the C runtime's UTF-8 and the wide runtime
# functions' narrow names; the runtimes linked in, so that the program folder is all it needs.
add_compile_definitions(_FILE_OFFSET_BITS=64 WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
add_link_options(-static)

# The imported names the layers link, from the prefixes' pkg-config files, static.
set(pc_dirs "")
foreach(p ${TARVEL_WINDOWS_DEPS})
  list(APPEND pc_dirs ${p}/lib/pkgconfig)
endforeach()
list(JOIN pc_dirs ":" pc_path)
set(ENV{PKG_CONFIG_LIBDIR} ${pc_path})
set(ENV{PKG_CONFIG_PATH} "")
find_package(PkgConfig REQUIRED)

function(tarvel_static_import name)
  pkg_check_modules(${name} REQUIRED ${ARGN})
  # SDL's own main (SDL2main renames ours to SDL_main) and its GUI flag are not taken: the
  # program has its main, and its subsystem is set on the executable.
  set(drop -Dmain=SDL_main -lSDL2main -lmingw32 -mwindows)
  set(flags ${${name}_STATIC_LDFLAGS})
  set(cflags ${${name}_STATIC_CFLAGS_OTHER})
  list(REMOVE_ITEM flags ${drop})
  list(REMOVE_ITEM cflags ${drop})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE ${${name}_STATIC_INCLUDE_DIRS})
  target_compile_options(PkgConfig::${name} INTERFACE ${cflags})
  target_link_libraries(PkgConfig::${name} INTERFACE ${flags})
endfunction()
tarvel_static_import(SDL2 sdl2)
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)
tarvel_static_import(OPENMPT libopenmpt)
tarvel_static_import(FFMPEG libavformat libavcodec libavutil)
tarvel_static_import(LIBPNG libpng16)
add_library(PNG::PNG ALIAS PkgConfig::LIBPNG)
find_package(Threads REQUIRED)

tarvel_static_import(XXHASH libxxhash)

include(cmake/tarvel_layer.cmake)

include(cmake/layers.cmake)

include(cmake/windows_program.cmake)
