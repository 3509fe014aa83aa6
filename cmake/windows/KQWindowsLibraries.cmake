# The libraries cross-built for Windows beyond zlib and libpng, as imported targets, for a
# project configured with mingw-w64-x86_64.cmake and KQ_WINDOWS_PREFIX (the superbuild's
# prefix/). Each is also found by the usual means there: find_package(GIF) (CMake's
# module), find_package(WebP CONFIG), find_package(TBB CONFIG), find_library(deflate) and
# find_path(libdeflate.h), and pkg-config (libwebp, libwebpmux, libwebpdemux, tbb,
# libdeflate), since the toolchain points all of them at the prefix only.
#
#   KQW::deflate                          libdeflate (static)
#   GIF::GIF                              giflib (static)
#   WebP::webp WebP::libwebpmux WebP::webpdemux   libwebp 1.2 (static; the mux target is
#                                         named so by libwebp's own CMake package)
#   TBB::tbb                              oneTBB (static), when it was built

# The static libwebp and oneTBB link the platform's threads.
find_package(Threads REQUIRED)

if(NOT TARGET KQW::deflate)
  find_library(KQW_DEFLATE_LIBRARY NAMES deflate REQUIRED)
  find_path(KQW_DEFLATE_INCLUDE_DIR libdeflate.h REQUIRED)
  add_library(KQW::deflate STATIC IMPORTED)
  set_target_properties(KQW::deflate PROPERTIES IMPORTED_LOCATION "${KQW_DEFLATE_LIBRARY}"
                                                INTERFACE_INCLUDE_DIRECTORIES "${KQW_DEFLATE_INCLUDE_DIR}")
endif()
find_package(GIF REQUIRED)
find_package(WebP CONFIG REQUIRED)
find_package(TBB CONFIG QUIET)
