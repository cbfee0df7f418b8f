# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads compilers, whose
# C++ library has std::thread and std::jthread).
#
#   cmake -S . -B build-windows-obj -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTARVEL_WINDOWS_DEPS="<prefix>;<prefix>..."
#
# TARVEL_WINDOWS_DEPS lists the prefixes tools/install_windows_deps.sh prints; ./build.sh windows
# does all of it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(tarvel_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tarvel_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tarvel_host}-g++-posix)
set(CMAKE_RC_COMPILER ${tarvel_host}-windres)
set(CMAKE_AR ${tarvel_host}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${tarvel_host}-gcc-ranlib-posix CACHE FILEPATH "")

# The libraries come from the target's own tree and the cross-built prefixes, never the build
# machine's; the programs that run during the build are the build machine's.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEL_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${tarvel_host} ${TARVEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_STRIP ${tarvel_host}-strip CACHE FILEPATH "")
