# The renderer is measured beside cairo drawing the same shapes without antialiasing.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(bench_sgl PRIVATE PkgConfig::CAIRO)
