# The wall pictures of the Labyrinth saver, generated beside the executable.
set(_maze_pictures ${PLURIX_OUT}/Graphics/Maze/Brick.jpg ${PLURIX_OUT}/Graphics/Maze/AqFish.jpg)
add_custom_command(OUTPUT ${_maze_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PLURIX_OUT}/Graphics/Maze
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:gen_maze> ${PLURIX_OUT}/Graphics/Maze
  DEPENDS gen_maze
  COMMENT "Generating the maze wall pictures")
add_custom_target(plurix_maze ALL DEPENDS ${_maze_pictures})
add_dependencies(ssPlurix plurix_maze)
