# The two libraries behind the batch paths, found in one place as the targets
# kq::deflate (libdeflate, the PNG writer's compressor) and kq::parallel (oneTBB, the
# frame loops of base/Parallel). A cross build points them at libraries of its own:
#   -DKQ_LIBDEFLATE_LIBRARY=/x/libdeflate.a -DKQ_LIBDEFLATE_INCLUDE_DIR=/x/include
#   -DTBB_DIR=/x/lib/cmake/TBB            (oneTBB's own CMake package)
#   -DKQ_USE_TBB=OFF                      (no oneTBB: every frame loop runs on one thread)

set(KQ_LIBDEFLATE_LIBRARY "" CACHE FILEPATH "libdeflate library to link (empty: found with pkg-config)")
set(KQ_LIBDEFLATE_INCLUDE_DIR "" CACHE PATH "Folder of libdeflate.h for KQ_LIBDEFLATE_LIBRARY")
option(KQ_USE_TBB "Run the frame loops of saving and importing on every core with oneTBB" ON)

add_library(kq_deflate INTERFACE)
add_library(kq::deflate ALIAS kq_deflate)
if(KQ_LIBDEFLATE_LIBRARY)
  target_link_libraries(kq_deflate INTERFACE "${KQ_LIBDEFLATE_LIBRARY}")
  if(KQ_LIBDEFLATE_INCLUDE_DIR)
    target_include_directories(kq_deflate SYSTEM INTERFACE "${KQ_LIBDEFLATE_INCLUDE_DIR}")
  endif()
else()
  # libdeflate's own CMake package where it has one (1.15 and later, as vcpkg and MSYS2
  # ship it; MSVC has no pkg-config), else pkg-config.
  find_package(libdeflate CONFIG QUIET)
  if(TARGET libdeflate::libdeflate_static)
    target_link_libraries(kq_deflate INTERFACE libdeflate::libdeflate_static)
  elseif(TARGET libdeflate::libdeflate_shared)
    target_link_libraries(kq_deflate INTERFACE libdeflate::libdeflate_shared)
  else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
    target_link_libraries(kq_deflate INTERFACE PkgConfig::LIBDEFLATE)
  endif()
endif()

add_library(kq_parallel INTERFACE)
add_library(kq::parallel ALIAS kq_parallel)
if(KQ_USE_TBB)
  find_package(TBB CONFIG)
  if(NOT TBB_FOUND)
    message(FATAL_ERROR "oneTBB was not found (Debian: libtbb-dev). Point TBB_DIR at its CMake package, "
                        "or configure with -DKQ_USE_TBB=OFF to build the frame loops single-threaded.")
  endif()
  target_link_libraries(kq_parallel INTERFACE TBB::tbb)
  target_compile_definitions(kq_parallel INTERFACE KQ_HAVE_TBB)
else()
  message(STATUS "oneTBB not used: the frame loops run on one thread")
endif()
