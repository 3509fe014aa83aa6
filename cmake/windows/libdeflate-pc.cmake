# cmake -DPREFIX=... -P libdeflate-pc.cmake: the pkg-config file libdeflate's own
# "make install" would write, for the static library copied into PREFIX.
file(STRINGS "${PREFIX}/include/libdeflate.h" version_line REGEX "#define LIBDEFLATE_VERSION_STRING")
string(REGEX MATCH "\"([0-9.]+)\"" _ "${version_line}")
file(WRITE "${PREFIX}/lib/pkgconfig/libdeflate.pc" "prefix=${PREFIX}
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: ${CMAKE_MATCH_1}
Libs: -L\${libdir} -ldeflate
Cflags: -I\${includedir}
")
