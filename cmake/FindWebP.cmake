# FindWebP: libwebp with its animation encoder (libwebpmux) and demuxer (libwebpdemux).
#
# Imported targets: WebP::webp, WebP::webpmux, WebP::webpdemux (the last two bring
# WebP::webp along). Cache variables, to point the build at other copies (a cross-built
# static set, say): WebP_INCLUDE_DIR, WebP_LIBRARY, WebP_MUX_LIBRARY,
# WebP_DEMUX_LIBRARY and, for libwebp 1.3 and later built statically,
# WebP_SHARPYUV_LIBRARY.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_WebP QUIET libwebp)
endif()

find_path(WebP_INCLUDE_DIR webp/encode.h HINTS ${PC_WebP_INCLUDE_DIRS})
find_library(WebP_LIBRARY NAMES webp libwebp HINTS ${PC_WebP_LIBRARY_DIRS})
find_library(WebP_MUX_LIBRARY NAMES webpmux libwebpmux HINTS ${PC_WebP_LIBRARY_DIRS})
find_library(WebP_DEMUX_LIBRARY NAMES webpdemux libwebpdemux HINTS ${PC_WebP_LIBRARY_DIRS})
find_library(WebP_SHARPYUV_LIBRARY NAMES sharpyuv libsharpyuv HINTS ${PC_WebP_LIBRARY_DIRS})
mark_as_advanced(WebP_INCLUDE_DIR WebP_LIBRARY WebP_MUX_LIBRARY WebP_DEMUX_LIBRARY WebP_SHARPYUV_LIBRARY)

# The version is known only through pkg-config; the headers carry ABI numbers alone.
if(PC_WebP_VERSION)
  set(WebP_VERSION ${PC_WebP_VERSION})
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(WebP
  REQUIRED_VARS WebP_LIBRARY WebP_MUX_LIBRARY WebP_DEMUX_LIBRARY WebP_INCLUDE_DIR
  VERSION_VAR WebP_VERSION)

if(WebP_FOUND AND NOT TARGET WebP::webp)
  add_library(WebP::webp UNKNOWN IMPORTED)
  set_target_properties(WebP::webp PROPERTIES IMPORTED_LOCATION "${WebP_LIBRARY}"
                                              INTERFACE_INCLUDE_DIRECTORIES "${WebP_INCLUDE_DIR}")
  # A static libwebp needs what its shared form links by itself.
  if(WebP_LIBRARY MATCHES "\\.a$")
    set(_webp_deps "")
    if(WebP_SHARPYUV_LIBRARY)
      list(APPEND _webp_deps "${WebP_SHARPYUV_LIBRARY}")
    endif()
    if(UNIX)
      find_package(Threads REQUIRED)
      list(APPEND _webp_deps m Threads::Threads)
    endif()
    set_property(TARGET WebP::webp PROPERTY INTERFACE_LINK_LIBRARIES "${_webp_deps}")
  endif()
  add_library(WebP::webpmux UNKNOWN IMPORTED)
  set_target_properties(WebP::webpmux PROPERTIES IMPORTED_LOCATION "${WebP_MUX_LIBRARY}"
                                                 INTERFACE_LINK_LIBRARIES WebP::webp)
  add_library(WebP::webpdemux UNKNOWN IMPORTED)
  set_target_properties(WebP::webpdemux PROPERTIES IMPORTED_LOCATION "${WebP_DEMUX_LIBRARY}"
                                                   INTERFACE_LINK_LIBRARIES WebP::webp)
endif()
