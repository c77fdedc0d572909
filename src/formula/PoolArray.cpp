/*
 * Recycles arrays through a pool per thread, so no lock is needed: a request pops kept arrays,
 * newest first, until one is long enough, and allocates only when none is.
 */
#include "formula/PoolArray.h"

#include <algorithm>
#include <new>
#include <vector>

namespace formula {

namespace {

// Arrays a thread keeps for its next operands; more than this are freed.
constexpr size_t kMaxPooled = 64;

template <typename T>
struct ThreadPool
{
    std::vector<std::pair<T*, int>> free;
    ~ThreadPool()
    {
        for (auto& e : free)
            delete[] e.first;
    }
};

template <typename T>
ThreadPool<T>& Pool()
{
    thread_local ThreadPool<T> pool;
    return pool;
}

}  // namespace

template <typename T>
T* TakePoolArray(int nLength, int& nCapacity)
{
    auto& pool = Pool<T>();
    while (!pool.free.empty()) {
        auto [p, c] = pool.free.back();
        pool.free.pop_back();
        if (c >= nLength) {
            nCapacity = c;
            return p;
        }
        // Arrays that are too short are freed, so one long request can empty the pool.
        delete[] p;
    }
    T* p = new (std::nothrow) T[static_cast<size_t>(std::max(nLength, 1))];
    // A zero length still gets one element; capacity 0 goes with a failed allocation.
    nCapacity = p ? std::max(nLength, 1) : 0;
    return p;
}

template <typename T>
void GivePoolArray(T* p, int nCapacity)
{
    auto& pool = Pool<T>();
    if (pool.free.size() >= kMaxPooled) {
        delete[] p;
        return;
    }
    // The capacity must be the array's real length, as later requests rely on it.
    pool.free.emplace_back(p, nCapacity);
}

template float* TakePoolArray<float>(int, int&);
template uint8_t* TakePoolArray<uint8_t>(int, int&);
template void GivePoolArray<float>(float*, int);
template void GivePoolArray<uint8_t>(uint8_t*, int);

}  // namespace formula
