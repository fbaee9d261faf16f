# The splash logo, generated beside the executable.
add_custom_command(OUTPUT ${PLURIX_OUT}/Graphics/Logo.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PLURIX_OUT}/Graphics
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:gen_logo> ${PLURIX_OUT}/Graphics
  DEPENDS gen_logo
  COMMENT "Generating the splash logo")
add_custom_target(plurix_logo ALL DEPENDS ${PLURIX_OUT}/Graphics/Logo.png)
add_dependencies(ssPlurix plurix_logo)
