# Cross compilation for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads
# variant, whose libstdc++ has std::thread and std::mutex). Libraries are looked up in
# the MinGW sysroot and in the folders of CMAKE_FIND_ROOT_PATH (the cross-built
# third-party prefix), never in the build machine's /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KQ_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KQ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KQ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KQ_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${KQ_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${KQ_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# KQ_WINDOWS_PREFIX: where the third-party libraries were installed for Windows.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KQ_WINDOWS_PREFIX)
list(APPEND CMAKE_FIND_ROOT_PATH ${KQ_WINDOWS_PREFIX} /usr/${KQ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees the cross-built libraries' .pc files only.
if(KQ_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} "${KQ_WINDOWS_PREFIX}/lib/pkgconfig:${KQ_WINDOWS_PREFIX}/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# The C and C++ runtimes (libgcc, libstdc++, winpthread) are linked into every program,
# so a program needs no MinGW DLL beside it on a clean Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
