# The pairings read frames back from the X server themselves.
find_package(X11 REQUIRED)
target_link_libraries(bench_peers PRIVATE X11::X11)
