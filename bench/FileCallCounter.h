#pragma once

// Counts the main thread's calls into the file system (folder listings,
// opens, status queries, access checks) in gMainFileCalls, for benchmarks
// that show a frame touches no disk. Include it from one source file of the
// program only: it defines the C functions it counts, which then call the C
// library's own. Other threads (loaders, the driver's) are not counted.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace file_call_counter {

inline std::atomic<uint64_t> gMainFileCalls{0};
inline std::atomic<long> gMainThread{0};

// The first thread to ask is the main one: benchmarks record it before any other starts.
inline void RecordMainThread()
{
    gMainThread.store(long(::gettid()));
}

inline void Count()
{
    const long main = gMainThread.load(std::memory_order_relaxed);
    if (main != 0 && long(::gettid()) == main)
        gMainFileCalls.fetch_add(1, std::memory_order_relaxed);
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace file_call_counter

// The sanitizers intercept these functions themselves: there nothing is
// counted (the count reads -1).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCountsFileCalls = false;
#else
constexpr bool kCountsFileCalls = true;
extern "C" {
DIR* opendir(const char* name)
{
    static auto next = file_call_counter::Next<DIR* (*)(const char*)>("opendir");
    file_call_counter::Count();
    return next(name);
}

int stat(const char* path, struct stat* out)
{
    static auto next = file_call_counter::Next<int (*)(const char*, struct stat*)>("stat");
    file_call_counter::Count();
    return next(path, out);
}

int lstat(const char* path, struct stat* out)
{
    static auto next = file_call_counter::Next<int (*)(const char*, struct stat*)>("lstat");
    file_call_counter::Count();
    return next(path, out);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* out)
{
    static auto next = file_call_counter::Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    file_call_counter::Count();
    return next(dir, path, flags, mask, out);
}

int access(const char* path, int mode)
{
    static auto next = file_call_counter::Next<int (*)(const char*, int)>("access");
    file_call_counter::Count();
    return next(path, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    static auto next = file_call_counter::Next<FILE* (*)(const char*, const char*)>("fopen");
    file_call_counter::Count();
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static auto next = file_call_counter::Next<FILE* (*)(const char*, const char*)>("fopen64");
    file_call_counter::Count();
    return next(path, mode);
}

// open's mode is there only when the call creates a file.
#define VELMORA_COUNTED_OPEN(name) \
    int name(const char* path, int flags, ...) \
    { \
        static auto next = file_call_counter::Next<int (*)(const char*, int, ...)>(#name); \
        mode_t mode = 0; \
        if (flags & (O_CREAT | O_TMPFILE)) { \
            va_list args; \
            va_start(args, flags); \
            mode = mode_t(va_arg(args, int)); \
            va_end(args); \
        } \
        file_call_counter::Count(); \
        return next(path, flags, mode); \
    }
VELMORA_COUNTED_OPEN(open)
VELMORA_COUNTED_OPEN(open64)
#undef VELMORA_COUNTED_OPEN
}
#endif
