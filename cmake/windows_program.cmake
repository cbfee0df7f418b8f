# tarvel.exe as a Windows program, and the folder and zip a Windows user gets:
#
#   <TARVEL_WINDOWS_OUT>/tarvel/      tarvel.exe, tarvel_video.dll, msx2.s3m, README.txt, licences/
#   <TARVEL_WINDOWS_OUT>/tarvel-<version>-windows-x64.zip
#
# TARVEL_WINDOWS_TUNE is the default tune made by the native build's generator (make_tune runs
# on the build machine), TARVEL_WINDOWS_ICON the icon made by its make_icon (optional).
set(TARVEL_WINDOWS_OUT ${CMAKE_BINARY_DIR}/out CACHE PATH "Where the program's folder and zip go")
set(TARVEL_WINDOWS_TUNE "" CACHE FILEPATH "The default tune (msx2.s3m) from the native build")
set(TARVEL_WINDOWS_ICON "" CACHE FILEPATH "The program's icon (tarvel.ico) from the native build")

# A program of the GUI subsystem: started from Explorer it opens no console. Its standard
# streams open in binary, as on Linux: the trace and the text screen are the same bytes.
find_file(TARVEL_BINMODE binmode.o PATHS /lib NO_DEFAULT_PATH REQUIRED)
set_target_properties(tarvel PROPERTIES WIN32_EXECUTABLE ON)
target_link_libraries(tarvel PRIVATE ${TARVEL_BINMODE})
# Loaded from beside the program, by the name record/video_encoder.h gives.
set_target_properties(tarvel_video PROPERTIES PREFIX "")

string(REPLACE "." "," TARVEL_VERSION_COMMAS "${PROJECT_VERSION},0")
set(TARVEL_VERSION_4 "${PROJECT_VERSION}.0")
set(TARVEL_MANIFEST ${CMAKE_BINARY_DIR}/tarvel.manifest)
configure_file(${CMAKE_SOURCE_DIR}/machines/windows/tarvel.manifest ${TARVEL_MANIFEST} @ONLY)
if(TARVEL_WINDOWS_ICON)
  set(TARVEL_ICON_LINE "1 ICON \"${TARVEL_WINDOWS_ICON}\"")
else()
  set(TARVEL_ICON_LINE "")
endif()
configure_file(${CMAKE_SOURCE_DIR}/machines/windows/tarvel.rc.in ${CMAKE_BINARY_DIR}/tarvel.rc @ONLY)
enable_language(RC)
target_sources(tarvel PRIVATE ${CMAKE_BINARY_DIR}/tarvel.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/tarvel.rc PROPERTIES
  OBJECT_DEPENDS "${TARVEL_MANIFEST};${TARVEL_WINDOWS_ICON}")

# The folder and the zip, after every build of the program.
set(folder ${TARVEL_WINDOWS_OUT}/tarvel)
set(zip ${TARVEL_WINDOWS_OUT}/tarvel-${PROJECT_VERSION}-windows-x64.zip)
file(GLOB dep_licences LIST_DIRECTORIES false)
foreach(p ${TARVEL_WINDOWS_DEPS})
  file(GLOB found ${p}/share/licenses/*)
  list(APPEND dep_licences ${found})
endforeach()
add_custom_target(windows_package ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder} ${zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/licences
  COMMAND ${CMAKE_STRIP} -o ${folder}/tarvel.exe $<TARGET_FILE:tarvel>
  COMMAND ${CMAKE_STRIP} -o ${folder}/tarvel_video.dll $<TARGET_FILE:tarvel_video>
  COMMAND ${CMAKE_COMMAND} -E copy ${TARVEL_WINDOWS_TUNE} ${folder}/msx2.s3m
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/machines/windows/README.txt ${folder}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/copyright
          ${folder}/licences/tarvel.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/platform/graphics/HERSHEY_FONTS_LICENSE
          ${folder}/licences/Hershey-fonts.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${dep_licences} ${folder}/licences/
  COMMAND ${CMAKE_COMMAND} -E chdir ${TARVEL_WINDOWS_OUT}
          ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip tarvel
  DEPENDS tarvel tarvel_video
  COMMENT "Packing ${zip}")
