// Thread build only (cmake/Common.cmake adds it to every target there): the
// memory accesses of the threads Qt starts for itself (its thread pool, which
// the raster engine and image conversions split their rows over, and QThread)
// and of those the browser engine starts (its I/O, compositor and pool
// threads, which post to the UI thread through Qt's queue) are not checked.
// Those threads run the libraries' code, whose locks (futex mutexes compiled
// inline) the thread check cannot see, and the libraries have no symbols for
// them, so their reports cannot be told apart by name. Every access of the
// UI thread and of the program's own threads stays checked, whichever
// library makes it, Qt's included. The program runs none of its code on the
// browser engine's threads (no request interceptor, no scheme handler).
// Code of ours on a thread Qt starts would go unchecked as well (a race there
// is not reported), so the program's own work runs on std::thread; the one
// Qt thread it starts, the font-list reader (src/platform/Fonts.cpp), runs
// only Qt's font database.
#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace tsan_qt_threads {

struct Start
{
    void* (*fn)(void*);
    void* arg;
};

// The ignore lasts through the thread's exit, where Qt frees its thread data
// in thread-specific destructors; it ends in the destructor round before the
// sanitizer's own (which runs in the last of the 4 rounds and wants a thread
// to end with no ignore left open).
pthread_key_t g_endKey;
pthread_once_t g_endKeyOnce = PTHREAD_ONCE_INIT;
constexpr std::uintptr_t kEndRound = 3;

void EndIgnoreInItsRound(void* value)
{
    const auto round = reinterpret_cast<std::uintptr_t>(value);
    if (round > 1) {
        pthread_setspecific(g_endKey, reinterpret_cast<void*>(round - 1));
        return;
    }
    __tsan_ignore_thread_end();
}

void MakeEndKey()
{
    pthread_key_create(&g_endKey, &EndIgnoreInItsRound);
}

void* RunUnchecked(void* p)
{
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    pthread_once(&g_endKeyOnce, &MakeEndKey);
    pthread_setspecific(g_endKey, reinterpret_cast<void*>(kEndRound));
    __tsan_ignore_thread_begin();
    return start.fn(start.arg);
}

bool CalledFromQtLibrary(void* pc)
{
    Dl_info info{};
    if (dladdr(pc, &info) == 0 || !info.dli_fname) return false;
    return std::strstr(info.dli_fname, "libQt6Core.so") || std::strstr(info.dli_fname, "libQt6WebEngineCore.so");
}

}  // namespace tsan_qt_threads

// Qt's QThread::start and the browser engine's thread starts call this
// before the sanitizer's own pthread_create, which comes next in the lookup
// order.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*fn)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!tsan_qt_threads::CalledFromQtLibrary(__builtin_return_address(0))) return real(thread, attr, fn, arg);
    auto* start = new tsan_qt_threads::Start{fn, arg};
    const int rc = real(thread, attr, &tsan_qt_threads::RunUnchecked, start);
    if (rc != 0) delete start;
    return rc;
}
#endif
