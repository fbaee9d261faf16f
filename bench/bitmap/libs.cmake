# Peers of the bitmap benchmarks: pixman (OVER with a solid mask, fills), libswscale (area
# scaling), and the bare JPEG and PNG libraries.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(SWSCALE REQUIRED IMPORTED_TARGET libswscale libavutil)
target_link_libraries(bench_bitmap PRIVATE PkgConfig::PIXMAN PkgConfig::SWSCALE JPEG::JPEG PNG::PNG)
