# The show's world and the show above it: the layers every build has, the page's included, in the
# order their dependencies point.
add_subdirectory(platform)
add_subdirectory(display)
add_subdirectory(player)
add_subdirectory(music)
add_subdirectory(stage_state)
add_subdirectory(show_calls)
add_subdirectory(titles)
add_subdirectory(stage)
add_subdirectory(days)
add_subdirectory(greetings)
add_subdirectory(show)
