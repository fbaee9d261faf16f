# The body pictures of the Planets saver, generated beside the executable.
set(_planet_pictures)
foreach(body Sun Mercury Venus Earth Mars Jupiter Saturn Uran Neptune Pluto)
  list(APPEND _planet_pictures ${PLURIX_OUT}/Graphics/Planets/${body}.jpg)
endforeach()
add_custom_command(OUTPUT ${_planet_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PLURIX_OUT}/Graphics/Planets
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:gen_planets> ${PLURIX_OUT}/Graphics/Planets
  DEPENDS gen_planets
  COMMENT "Generating the planet pictures")
add_custom_target(plurix_planets ALL DEPENDS ${_planet_pictures})
add_dependencies(ssPlurix plurix_planets)
