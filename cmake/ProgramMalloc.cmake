# The memory allocator of the programs (kqtool, the editor, the benchmarks), as
# kq_use_program_malloc(TARGET).
#
# A sprite in memory is hundreds of planes of 64 KiB to a few MiB, made new by every load.
# With glibc's malloc each plane is a mapping of its own, faulted in 4 KiB pages and
# unmapped one by one at the end; where page faults are dear (virtual machines: 10-15 us
# each) that is most of the time of loading and saving a large sprite. jemalloc, told to
# offer all its memory for transparent huge pages (thp:always, in ProgramMalloc.cpp), keeps
# the planes on 2 MiB pages and frees them without unmapping each. It is linked into the programs only: the
# core does not depend on it, and the sanitizer builds keep their own allocator.
# -DKQ_JEMALLOC=OFF keeps the C library's malloc.
option(KQ_JEMALLOC "Link the programs with jemalloc on transparent huge pages (Linux)" ON)

set(KQ_PROGRAM_MALLOC OFF)
if(KQ_JEMALLOC AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT KQ_SANITIZE AND NOT KQ_TSAN AND NOT KQ_BUILD_FUZZ)
  find_library(KQ_JEMALLOC_LIBRARY NAMES jemalloc)
  if(KQ_JEMALLOC_LIBRARY)
    set(KQ_PROGRAM_MALLOC ON)
  else()
    message(STATUS "jemalloc not found (Debian: libjemalloc-dev): the programs use the C library's malloc")
  endif()
endif()

function(kq_use_program_malloc target)
  if(KQ_PROGRAM_MALLOC)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/ProgramMalloc.cpp)
    target_link_libraries(${target} PRIVATE ${KQ_JEMALLOC_LIBRARY})
  endif()
endfunction()
