// Local date and time as the system keeps them.
#pragma once

#include <ctime>

#include "platform/CString.h"

// Today's local date as YYYYMMDD.
int GetLocalDateInt();
// The local time of day as HHMMSS.
int GetLocalTimeInt();
// Milliseconds since an arbitrary start, wrapping at 2^32.
DWORD GetTickCount();
void Sleep(DWORD dwMilliseconds);

// The local date and time broken into fields.
struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* pTime);

class CTimeSpan
{
public:
    CTimeSpan() = default;
    explicit CTimeSpan(time_t seconds) : m_span(seconds) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_span(((static_cast<time_t>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs) {}
    LONGLONG GetDays() const { return m_span / 86400; }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONGLONG GetTotalSeconds() const { return m_span; }
    int GetHours() const { return static_cast<int>(GetTotalHours() % 24); }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() % 60); }
    int GetSeconds() const { return static_cast<int>(m_span % 60); }
    friend bool operator==(const CTimeSpan& a, const CTimeSpan& b) { return a.m_span == b.m_span; }
    friend auto operator<=>(const CTimeSpan& a, const CTimeSpan& b) { return a.m_span <=> b.m_span; }

private:
    time_t m_span = 0;
};

// A moment in local time, held as seconds since 1970.
class CTime
{
public:
    CTime() = default;
    explicit CTime(time_t t) : m_time(t) {}
    // Local date and time; fields out of range are normalised (day 32 is the
    // first of the next month). nDST < 0 lets the library decide.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    static CTime GetCurrentTime();
    // From YYYYMMDD and HHMMSS as the system stores them.
    static CTime FromDateTimeInts(int nDate, int nTime = 0);

    time_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday
    int GetDayOfWeek() const;
    // YYYYMMDD and HHMMSS
    int GetDateInt() const;
    int GetTimeInt() const;
    // strftime formatting of the local time (%Y, %m, %d, %H, %M, %S, ...).
    CString Format(const char* pFormat) const;

    CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTotalSeconds()); }
    CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTotalSeconds()); }
    CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
    CTime& operator+=(CTimeSpan s) { m_time += s.GetTotalSeconds(); return *this; }
    CTime& operator-=(CTimeSpan s) { m_time -= s.GetTotalSeconds(); return *this; }
    friend bool operator==(const CTime& a, const CTime& b) { return a.m_time == b.m_time; }
    friend auto operator<=>(const CTime& a, const CTime& b) { return a.m_time <=> b.m_time; }

private:
    bool Fields(struct tm& out) const;
    time_t m_time = 0;
};
