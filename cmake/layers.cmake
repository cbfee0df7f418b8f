# The program's layers: the show's (show_layers.cmake), then the machines, the recorders and the
# app over them. The native and the Windows trees add them all; the page's (web.cmake) has its own
# machine and of the recorders the trace only.
include(cmake/show_layers.cmake)
add_subdirectory(machines)
add_subdirectory(record)
add_subdirectory(app)
