// Operand arrays of the formula engine and the per-thread pool they come
// from. A value is a series over an extent of bars (zero outside it) or a
// single value; a series may own a pool array or read another array in
// place.
#pragma once

#include <cstdint>
#include <utility>

namespace formula {

// Arrays of the calling thread's pool: at least `nLength` elements, contents
// undefined. Given back, they serve the next operand (of any run on the thread).
template <typename T>
T* TakePoolArray(int nLength, int& nCapacity);
template <typename T>
void GivePoolArray(T* p, int nCapacity);

// A value: a series over an extent of bars, or a single value.
template <typename T>
class PoolArray
{
public:
    PoolArray() = default;
    PoolArray(const PoolArray&) = delete;
    PoolArray& operator=(const PoolArray&) = delete;
    PoolArray(PoolArray&& o) noexcept { *this = std::move(o); }
    PoolArray& operator=(PoolArray&& o) noexcept
    {
        if (this != &o) {
            Release();
            own = o.own;
            cap = o.cap;
            p = o.p;
            lo = o.lo;
            hi = o.hi;
            s = o.s;
            series = o.series;
            o.own = nullptr;
            o.p = nullptr;
            o.series = false;
        }
        return *this;
    }
    ~PoolArray() { Release(); }
    void Release()
    {
        if (own)
            GivePoolArray(own, cap);
        own = nullptr;
        p = nullptr;
        lo = 0;
        hi = -1;
    }
    // Element 0 of the conceptual array: the single value, or the series' bar 0.
    T First() const { return series ? (lo <= 0 && 0 <= hi ? p[0] : T(0)) : s; }

    T* own = nullptr;      // pool array this value owns (p points into it), or NULL
    int cap = 0;           // its capacity
    const T* p = nullptr;  // the series: own, or an array read in place
    int lo = 0;            // bars lo..hi hold the series; zero outside
    int hi = -1;
    T s = T(0);            // the single value
    bool series = false;
};

// A number value: a series (one float per bar over the working range) or a
// single value.
using FVal = PoolArray<float>;
// A truth value: bytes 0/1 per bar, or a single byte.
using BVal = PoolArray<uint8_t>;

}  // namespace formula
