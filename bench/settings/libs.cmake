# The settings file is measured beside inih parsing the same text.
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
target_link_libraries(bench_settings PRIVATE PkgConfig::INIH)
