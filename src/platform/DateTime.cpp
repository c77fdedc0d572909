/*
 * Converts between the system clock, seconds since 1970, broken-down local fields and the decimal
 * YYYYMMDD and HHMMSS integers. CTime holds only the seconds; each getter works the local fields
 * out anew, so results follow the process's time zone. The tick count and the sleep stand apart
 * from this and use no calendar time.
 */
#include "platform/DateTime.h"

#include <cerrno>
#include <vector>

namespace {

bool LocalFields(time_t t, struct tm& out) { return localtime_r(&t, &out) != nullptr; }

// tm_year counts from 1900 and tm_mon from 0: 5 March 2024 is held as 124, 2, 5 and gives
// 20240305.
int DateInt(const struct tm& tm) { return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday; }
// Leading zeros vanish: 09:05:07 gives 90507.
int TimeInt(const struct tm& tm) { return tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec; }

}  // namespace

int GetLocalDateInt() { return CTime::GetCurrentTime().GetDateInt(); }

int GetLocalTimeInt() { return CTime::GetCurrentTime().GetTimeInt(); }

DWORD GetTickCount()
{
    struct timespec ts;
    // The monotonic clock does not jump when the system time is set, so differences between two
    // ticks stay usable.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000u + static_cast<unsigned long long>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

void Sleep(DWORD dwMilliseconds)
{
    struct timespec left;
    left.tv_sec = dwMilliseconds / 1000;
    left.tv_nsec = static_cast<long>(dwMilliseconds % 1000) * 1000000L;
    // A signal ends nanosleep early with the remainder written to left, so the loop sleeps only
    // what is still due.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void GetLocalTime(SYSTEMTIME* pTime)
{
    if (!pTime) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    // Zeroed first, so a failed conversion does not leave undefined fields to copy.
    struct tm tm {};
    LocalFields(ts.tv_sec, tm);
    pTime->wYear = static_cast<WORD>(tm.tm_year + 1900);
    pTime->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    pTime->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    pTime->wDay = static_cast<WORD>(tm.tm_mday);
    pTime->wHour = static_cast<WORD>(tm.tm_hour);
    pTime->wMinute = static_cast<WORD>(tm.tm_min);
    pTime->wSecond = static_cast<WORD>(tm.tm_sec);
    pTime->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm tm {};
    tm.tm_year = nYear - 1900;
    tm.tm_mon = nMonth - 1;
    tm.tm_mday = nDay;
    tm.tm_hour = nHour;
    tm.tm_min = nMin;
    tm.tm_sec = nSec;
    tm.tm_isdst = nDST;
    // mktime gives -1 for a moment it cannot represent, and that is then the stored time.
    m_time = mktime(&tm);
}

CTime CTime::GetCurrentTime() { return CTime(time(nullptr)); }

CTime CTime::FromDateTimeInts(int nDate, int nTime)
{
    // 20240305 splits into 2024, 202403 % 100 = 3 and 5; 90507 into 9, 5 and 7.
    return CTime(nDate / 10000, nDate / 100 % 100, nDate % 100, nTime / 10000, nTime / 100 % 100, nTime % 100);
}

bool CTime::Fields(struct tm& out) const
{
    if (LocalFields(m_time, out)) return true;
    // Getters ignore the result, so a failed conversion reads as year 1900, month 1, day 0.
    out = {};
    return false;
}

int CTime::GetYear() const { struct tm tm; Fields(tm); return tm.tm_year + 1900; }
int CTime::GetMonth() const { struct tm tm; Fields(tm); return tm.tm_mon + 1; }
int CTime::GetDay() const { struct tm tm; Fields(tm); return tm.tm_mday; }
int CTime::GetHour() const { struct tm tm; Fields(tm); return tm.tm_hour; }
int CTime::GetMinute() const { struct tm tm; Fields(tm); return tm.tm_min; }
int CTime::GetSecond() const { struct tm tm; Fields(tm); return tm.tm_sec; }
int CTime::GetDayOfWeek() const { struct tm tm; Fields(tm); return tm.tm_wday + 1; }
int CTime::GetDateInt() const { struct tm tm; Fields(tm); return DateInt(tm); }
int CTime::GetTimeInt() const { struct tm tm; Fields(tm); return TimeInt(tm); }

CString CTime::Format(const char* pFormat) const
{
    if (!pFormat || !*pFormat) return CString();
    struct tm tm;
    Fields(tm);
    // strftime gives 0 both for "too small" and for an empty result; grow a
    // few times, then take the result as empty.
    std::vector<char> buf(256);
    // The sizes tried run from 256 to 262144 bytes.
    for (int i = 0; i < 6; ++i) {
        size_t n = strftime(buf.data(), buf.size(), pFormat, &tm);
        if (n > 0) return CString(buf.data(), static_cast<int>(n));
        buf.resize(buf.size() * 4);
    }
    return CString();
}
