# muparser (Debian's libmuparser-dev) as the peer of the expression reader.
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
target_link_libraries(bench_numbers PRIVATE PkgConfig::MUPARSER)
