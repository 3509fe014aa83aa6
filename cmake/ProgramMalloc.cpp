// jemalloc's options, read from this symbol of the program when it starts (see
// ProgramMalloc.cmake). thp:always offers every mapping jemalloc makes for transparent
// huge pages (madvise), also where the system gives them only on request: a sprite's
// planes then cost a page fault per 2 MiB instead of one per 4 KiB.
extern "C" {
extern const char *const malloc_conf;
const char *const malloc_conf = "thp:always";
}
