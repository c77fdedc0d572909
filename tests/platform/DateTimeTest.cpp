/*
 * Checks dates and times as fields, as packed integers (20240229 for a date, 130509 for a time),
 * as spans and as text. Fixed dates are used wherever possible; only the last two tests read the
 * running clock and must allow for it moving on.
 */
#include <gtest/gtest.h>

#include "platform/DateTime.h"

TEST(DateTimeTest, CTimeFieldsAndIntegers)
{
    CTime t(2024, 2, 29, 13, 5, 9);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 13);
    EXPECT_EQ(t.GetMinute(), 5);
    EXPECT_EQ(t.GetSecond(), 9);
    // Days count from Sunday as 1.
    EXPECT_EQ(t.GetDayOfWeek(), 5);  // Thursday
    EXPECT_EQ(t.GetDateInt(), 20240229);
    EXPECT_EQ(t.GetTimeInt(), 130509);
    EXPECT_EQ(CTime::FromDateTimeInts(20240229, 130509), t);
    EXPECT_EQ(CTime::FromDateTimeInts(20240229).GetTimeInt(), 0);
}

TEST(DateTimeTest, FieldsOutOfRangeAreNormalised)
{
    EXPECT_EQ(CTime(2023, 12, 32, 0, 0, 0).GetDateInt(), 20240101);
    // Day 0 is the day before the 1st, here the last of February in a year that is no leap year.
    EXPECT_EQ(CTime(2023, 3, 0, 12, 0, 0).GetDateInt(), 20230228);
    // Second 60 carries through minute, hour and day to midnight of 2 January.
    EXPECT_EQ(CTime(2023, 1, 1, 23, 59, 60).GetDateInt(), 20230102);
}

TEST(DateTimeTest, SpansAndArithmetic)
{
    CTime a(2024, 1, 31, 10, 0, 0);
    // A day on from 31 January crosses the month, and 10:00:00 plus 2:03:04 gives 12:03:04.
    CTime b = a + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ(b.GetDateInt(), 20240201);
    EXPECT_EQ(b.GetTimeInt(), 120304);
    CTimeSpan d = b - a;
    EXPECT_EQ(d.GetDays(), 1);
    EXPECT_EQ(d.GetHours(), 2);
    EXPECT_EQ(d.GetMinutes(), 3);
    EXPECT_EQ(d.GetSeconds(), 4);
    // 86400 + 7200 + 180 + 4; the getters above give only the part left over from the larger unit.
    EXPECT_EQ(d.GetTotalSeconds(), 93784);
    EXPECT_LT(a, b);
    b -= d;
    EXPECT_EQ(b, a);
}

TEST(DateTimeTest, FormatKeepsGbkText)
{
    CTime t(2024, 3, 5, 9, 7, 1);
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2024-03-05 09:07:01");
    EXPECT_EQ(t.Format("%Y年%m月%d日"), "2024年03月05日");
    EXPECT_EQ(t.Format(""), "");
}

TEST(DateTimeTest, LocalDateAndTimeAgreeWithTheClock)
{
    // Retried across a second boundary so both readings come from one second.
    for (int attempt = 0; attempt < 5; ++attempt) {
        CTime now = CTime::GetCurrentTime();
        int date = GetLocalDateInt();
        int time = GetLocalTimeInt();
        if (CTime::GetCurrentTime() != now) continue;
        EXPECT_EQ(date, now.GetDateInt());
        EXPECT_EQ(time, now.GetTimeInt());
        SYSTEMTIME st;
        GetLocalTime(&st);
        EXPECT_EQ(st.wYear * 10000 + st.wMonth * 100 + st.wDay, date);
        return;
    }
    FAIL() << "clock kept changing second";
}

TEST(DateTimeTest, SleepWaitsAtLeastItsTime)
{
    DWORD start = GetTickCount();
    Sleep(30);
    // Unsigned subtraction stays right even if the tick count wraps to 0 during the wait.
    EXPECT_GE(GetTickCount() - start, 30u);
}
